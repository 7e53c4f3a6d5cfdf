// bridgeprint: prints the IPC wire contract for the front-end build, as TypeScript declarations
// (the default, or "typescript") or as JSON fixtures ("fixtures"). Only the first argument is
// looked at, byte for byte; anything else is a usage error with status 2. The text is built
// whole and then written in one piece, so a failed write never leaves a status of 0.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "ipc_wire_contract/contract_fixtures.h"
#include "ipc_wire_contract/wire_contract.h"

namespace {

constexpr int kUsageStatus = 2;
constexpr int kWriteFailedStatus = 1;

std::optional<std::string> build_output(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? std::string_view(argv[1]) : std::string_view("typescript");
  if (mode == "typescript") return tamrel::wire_contract::typescript_declarations();
  if (mode == "fixtures") return tamrel::wire_contract::fixtures_json();
  return std::nullopt;
}

// Writes all of `text` to `fd`; on failure answers the errno of the failed write.
int write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<std::string> output = build_output(argc, argv);
  if (!output) {
    (void)write_all(STDERR_FILENO, "usage: bridgeprint [typescript|fixtures]\n");
    return kUsageStatus;
  }
  if (const int error = write_all(STDOUT_FILENO, *output); error != 0) {
    const std::string message =
        std::string("bridgeprint: cannot write to standard output: ") + std::strerror(error) + "\n";
    (void)write_all(STDERR_FILENO, message);
    return kWriteFailedStatus;
  }
  return 0;
}
