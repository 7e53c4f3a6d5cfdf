// The line protocol of tamrel-headless. Standard input carries one JSON object per line,
// {"id":ID,"cmd":"NAME","args":BODY}; each becomes one invocation (`args` absent means {}, any
// JSON value is passed as the body, `id` is echoed as it was). Standard output gets, for each
// call, exactly one line {"id":ID,"ok":RESULT}, {"id":ID,"okBytes":"BASE64"} or
// {"id":ID,"err":ERROR}, and for each event {"event":"NAME","payload":VALUE}. A line that is not
// a JSON object or has no string `cmd` gets {"runnerError":"…"} and reading goes on. Lines are
// written whole under one lock and flushed at once, so answers appear as they come, possibly out
// of input order.
//
// The reading thread is the shell's delivering thread. Answers and events arrive on any thread.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <istream>
#include <mutex>
#include <string>
#include <string_view>

#include "ipc/native_command_executor.h"

namespace tamrel {

class HeadlessRunner {
 public:
  explicit HeadlessRunner(std::FILE* output) : output_(output) {}

  // Reads `input` to its end, handing each call to `executor`.
  void serve(std::istream& input, NativeCommandExecutor& executor);
  // Waits until every call handed over has been answered.
  void wait_for_pending_calls();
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
