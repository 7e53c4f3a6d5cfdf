// Test support for every area that logs: start the diagnostic log in a temporary directory,
// flush it, and read back what it wrote as parsed JSON, so that a test can assert its own
// events. Link `tamrel_logging_testing`. One test thread at a time per object. It brings the
// shared TemporaryDirectory along, which the logging tests write their logs into.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "base/json/value.h"
#include "tests/support/temporary_directory.h"

namespace tamrel {
class DiagnosticLog;
}

namespace tamrel::testing {

// Every line of a JSON-lines file, parsed; a line that is not JSON fails the current test.
std::vector<json::Value> read_json_lines(const std::filesystem::path& file);

// Flushes `log` (failing the test when it does not confirm) and reads its whole current file.
std::vector<json::Value> flushed_log_lines(DiagnosticLog& log);

// Reads what the process log writes from the moment of construction. The first capture of a
// process starts the log in a temporary directory (removed at exit) unless start-up already
// started it. The filter stays whatever TAMREL_LOG or the test made it.
class DiagnosticLogCapture {
 public:
  DiagnosticLogCapture();

  // Flushes the log and answers the lines written since construction.
  std::vector<json::Value> lines() const;
  // Those of the lines whose `event` member is `event`.
  std::vector<json::Value> events(std::string_view event) const;

  [[nodiscard]] const std::filesystem::path& log_path() const { return log_path_; }

 private:
  std::filesystem::path log_path_;
  std::uint64_t start_offset_ = 0;
};

}  // namespace tamrel::testing
