// Test seams of development builds, read from the environment when the program starts; release
// builds compile them out (the variables are then never read):
//  - TAMREL_E2E_TRACE=FILE: one JSON line per event sent to a page ({"toPage":NAME,"payload":…}),
//    per event a page sent ({"fromPage":NAME,"payload":…}) and per refused navigation or
//    new-window request ({"refused":"navigation"|"new-window","url":…}), each written and
//    flushed at once;
//  - TAMREL_E2E_HOLD_WORK=FILE: one admission of the learning-task registry is held while FILE
//    exists (checked ten times a second), so that a close request finds work running.
// Any thread may write to the trace.
#pragma once

#include <cstdio>
#include <memory>
#include <mutex>
#include <string_view>

#include "base/json/value.h"

namespace tamrel {

class E2eTrace {
 public:
  // The trace TAMREL_E2E_TRACE names; null in release builds, when unset, or when the file
  // cannot be opened.
  static std::shared_ptr<E2eTrace> from_environment();

  explicit E2eTrace(std::FILE* file) : file_(file) {}
  ~E2eTrace();
  E2eTrace(const E2eTrace&) = delete;
  E2eTrace& operator=(const E2eTrace&) = delete;

  void event_to_page(std::string_view name, const json::Value& payload);
  void event_from_page(std::string_view name, const json::Value& payload);
  void refused_request(std::string_view kind, std::string_view url);

 private:
  void write_line(const json::Value& line);

  std::mutex mutex_;
  std::FILE* file_;
};

// Starts the holder of TAMREL_E2E_HOLD_WORK in development builds; does nothing otherwise.
void start_e2e_work_hold();

}  // namespace tamrel
