// The line protocol of tamrel-headless. Standard input carries one JSON object per line,
// {"id":ID,"cmd":"NAME","args":BODY}; each becomes one invocation (`args` absent means {}, any
// JSON value is passed as the body, `id` is echoed as it was). Standard output gets, for each
// call, exactly one line {"id":ID,"ok":RESULT}, {"id":ID,"okBytes":"BASE64"} or
// {"id":ID,"err":ERROR}, and for each event {"event":"NAME","payload":VALUE}. A line that is not
// a JSON object or has no string `cmd` gets {"runnerError":"…"} and reading goes on. Lines are
// written whole under one lock and flushed at once, so answers appear as they come, possibly out
// of input order.
//
// Reading stops at the end of input or when a termination signal (SIGTERM, SIGINT, SIGHUP)
// arrives: install_termination_signals() routes them into a pipe that serve() watches beside
// standard input, so the program then leaves through its normal exit path.
//
// The reading thread is the shell's delivering thread. Answers and events arrive on any thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <mutex>
#include <string>
#include <string_view>

#include "ipc/native_command_executor.h"

namespace tamrel {

// Makes SIGTERM, SIGINT and SIGHUP write their number into a pipe and answers the pipe's read
// end (close-on-exec), or -1 when the pipe cannot be made (the signals then keep their default).
// Call once, from the main thread.
int install_termination_signals();

class HeadlessRunner {
 public:
  explicit HeadlessRunner(std::FILE* output) : output_(output) {}

  // Reads lines from `input_fd` to its end, handing each call to `executor`, until a signal
  // number arrives on `signal_fd` (ignored when negative). Answers that signal number.
  std::optional<int> serve(int input_fd, int signal_fd, NativeCommandExecutor& executor);
  // Waits until every call handed over has been answered.
  void wait_for_pending_calls();
  // The same wait, up to `limit`; answers how many calls are still unanswered.
  std::size_t wait_for_pending_calls(std::chrono::milliseconds limit);
  // True when a call was answered only because its last responder went away unanswered.
  [[nodiscard]] bool lost_a_call() const;

  // The event sink of the shell.
  void write_event(std::string_view name, std::string_view payload_json);

 private:
  void serve_line(std::string_view line, NativeCommandExecutor& executor);
  void write_line(const std::string& line);

  std::FILE* output_;
  std::mutex output_mutex_;
  mutable std::mutex pending_mutex_;
  std::condition_variable all_answered_;
  std::size_t pending_ = 0;
  bool lost_ = false;
};

}  // namespace tamrel
