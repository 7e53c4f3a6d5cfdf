// tamrel: the desktop study application. Everything happens in run_application, which does not
// return.
#include "shell_gtk/run_application.h"

int main() { tamrel::run_application(); }
