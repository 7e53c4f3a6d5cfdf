// Runs a call in a forked child process and reports its text answer and how far the child's
// peak resident memory rose while it ran, so that tests of hostile input can bound memory
// without risking the test process. The child's peak is reset first (so the parent's history
// does not count) and the child is ended after 60 seconds if the call blocks.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>

namespace tamrel::testing {

struct ChildOutcome {
  std::string answer;            // what the call answered; "child died" when it did not end normally
  std::uint64_t growth_mib = 0;  // peak resident memory above the child's start
};

inline std::uint64_t process_status_kib(std::string_view key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(key)) return std::stoull(line.substr(key.size()));
  }
  return 0;
}

inline ChildOutcome run_in_child(const std::function<std::string()>& call) {
  int ends[2];
  if (::pipe(ends) != 0) return {"pipe failed", 0};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ends[0]);
    ::alarm(60);
    if (std::FILE* reset = std::fopen("/proc/self/clear_refs", "w")) {
      std::fputs("5", reset);
      std::fclose(reset);
    }
    const std::uint64_t start = process_status_kib("VmRSS:");
    std::string answer = call();
    const std::uint64_t peak = process_status_kib("VmHWM:");
    answer = std::to_string((peak > start ? peak - start : 0) / 1024) + "\n" + answer;
    [[maybe_unused]] const auto written = ::write(ends[1], answer.data(), answer.size());
    ::_exit(0);
  }
  ::close(ends[1]);
  std::string text;
  char buffer[4096];
  ssize_t got = 0;
  while ((got = ::read(ends[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(got));
  ::close(ends[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {"child died", 0};
  const auto newline = text.find('\n');
  if (newline == std::string::npos) return {"child answered nothing", 0};
  return {text.substr(newline + 1), std::stoull(text.substr(0, newline))};
}

}  // namespace tamrel::testing
