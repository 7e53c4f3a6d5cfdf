// Test support of the command layer: an answer sink that calls can wait on, a gate that holds
// arms, and a harness that owns everything an executor needs (a managed-state registry, a fresh
// library session, task pools, a host) around a test table, so that the program's table never
// holds a test arm. One test thread drives a harness; arms run on lanes and pools.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/json.h"
#include "base/task_runtime.h"
#include "ipc/bridge/command_host.h"
#include "ipc/bridge/invocation.h"
#include "ipc/dispatch/command_arm_registry.h"
#include "ipc/dispatch/command_dispatcher.h"
#include "ipc/native_command_executor.h"
#include "library_session/library_session.h"
#include "platform/managed_state.h"

namespace tamrel::testing {

// Collects the answers of calls by a label; waits for them.
class AnswerBook {
 public:
  Responder responder_for(std::string label);
  // Waits (up to 10 s) for the call's answer; fails the test when none came.
  InvokeAnswer wait_for(const std::string& label);
  // The answers received so far for `label` (a call is answered once, so at most one).
  std::size_t count(const std::string& label) const;
  std::size_t total() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::multimap<std::string, InvokeAnswer> answers_;
};

// The JSON text of a rejection with `error`.
std::string rejected_with(const CommandError& error);
InvokeAnswer rejection(const CommandError& error);
// The error code of a rejected answer whose body is an error record; empty otherwise.
std::string code_of(const InvokeAnswer& answer);

// Holds arms that enter it until opened.
class Gate {
 public:
  void pass();
  void open();
  void wait_for_holders(int count);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int holders_ = 0;
  bool open_ = false;
};

// A body parsed from JSON text, so that numbers keep the kinds the reader gives them.
InvokeBody body(std::string_view json_text);

class CommandHarness {
 public:
  // `register_arms` fills the registry of `rows`; rows left over get interim arms.
  CommandHarness(std::span<const CommandRow> rows, const std::function<void(CommandArmRegistry&)>& register_arms,
                 NativeCommandExecutorOptions options = {});
  ~CommandHarness();

  // Invokes `command` with `body_json` (raw bytes when given as RawBody) and a responder that
  // files the answer under `label`.
  void invoke_with_body(const std::string& label, std::string command, InvokeBody invocation_body);
  void invoke(const std::string& label, std::string command, std::string_view body_json = "{}");
  InvokeAnswer call(std::string command, std::string_view body_json = "{}");

  // The session's in-flight count once it reached `expected`, or after 10 s. Admissions are
  // released just after the answer, on the lane or task thread.
  std::uint64_t in_flight_after_settling(std::uint64_t expected) const;

  AnswerBook& answers() { return answers_; }
  ManagedStateRegistry& states() { return states_; }
  const std::shared_ptr<LibrarySessionState>& session() const { return session_; }
  NativeCommandExecutor& executor() { return *executor_; }
  TaskRuntime& runtime() { return runtime_; }
  CommandHost& host() { return host_; }

 private:
  CommandTable table_;
  AnswerBook answers_;
  ManagedStateRegistry states_;
  std::shared_ptr<LibrarySessionState> session_ = LibrarySessionState::create();
  TaskRuntime runtime_;
  CommandHost host_;
  std::unique_ptr<NativeCommandExecutor> executor_;
  int next_label_ = 0;
};

}  // namespace tamrel::testing
