// tamrel: the desktop study application. Everything happens in run_application, which does not
// return; the command line's only option is --automation (web-view automation for GUI checks).
#include <span>

#include "shell_gtk/run_application.h"

int main(int argc, char** argv) {
  const char* const* arguments = argv;
  tamrel::run_application(std::span<const char* const>(arguments + 1, arguments + argc));
}
