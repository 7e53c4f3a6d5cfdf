// tamrel-typescript-records: prints the front end's command types (command_types.h), to
// standard output or, with --output FILE, into FILE, replaced only after a complete write so
// that a failed run never leaves half a file for the front end's type check.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "command_types.h"
#include "command_wiring.h"

int main(int argc, char** argv) {
  std::string output;
  if (argc == 3 && std::string_view(argv[1]) == "--output") {
    output = argv[2];
  } else if (argc != 1) {
    std::fputs("usage: tamrel-typescript-records [--output FILE]\n", stderr);
    return 2;
  }
  const std::string text = tamrel::typescript_command_types(tamrel::wire_native_command_arms());
  if (output.empty()) {
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
      std::fputs("tamrel-typescript-records: standard output could not be written\n", stderr);
      return 1;
    }
    return 0;
  }
  const std::filesystem::path target(output);
  const std::filesystem::path partial(output + ".partial");
  {
    std::ofstream file(partial, std::ios::binary | std::ios::trunc);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!file.flush()) {
      std::fprintf(stderr, "tamrel-typescript-records: %s could not be written\n", partial.c_str());
      return 1;
    }
  }
  std::error_code error;
  std::filesystem::rename(partial, target, error);
  if (error) {
    std::fprintf(stderr, "tamrel-typescript-records: %s could not be replaced: %s\n", target.c_str(),
                 error.message().c_str());
    return 1;
  }
  return 0;
}
