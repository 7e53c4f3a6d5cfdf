#include "command_test_support.h"

#include <thread>
#include <utility>

#include "ipc/command_error_record.h"
#include "logging/panic_hook.h"

namespace tamrel::testing {

Responder AnswerBook::responder_for(std::string label) {
  return Responder([this, label = std::move(label)](InvokeAnswer answer) {
    std::lock_guard lock(mutex_);
    answers_.emplace(label, std::move(answer));
    arrived_.notify_all();
  });
}

InvokeAnswer AnswerBook::wait_for(const std::string& label) {
  std::unique_lock lock(mutex_);
  const bool arrived =
      arrived_.wait_for(lock, std::chrono::seconds(10), [&] { return answers_.find(label) != answers_.end(); });
  if (!arrived) {
    ADD_FAILURE() << "no answer for call " << label;
    return {};
  }
  return answers_.find(label)->second;
}

std::size_t AnswerBook::count(const std::string& label) const {
  std::lock_guard lock(mutex_);
  return answers_.count(label);
}

std::size_t AnswerBook::total() const {
  std::lock_guard lock(mutex_);
  return answers_.size();
}

std::string rejected_with(const CommandError& error) { return command_error_json(error); }

InvokeAnswer rejection(const CommandError& error) {
  return InvokeAnswer{.kind = InvokeAnswerKind::rejected, .body = command_error_json(error)};
}

std::string code_of(const InvokeAnswer& answer) {
  if (answer.kind != InvokeAnswerKind::rejected) return {};
  auto parsed = json::parse(answer.body);
  if (!parsed || parsed->find("code") == nullptr || !parsed->find("code")->is_string()) return {};
  return parsed->find("code")->as_string();
}

void Gate::pass() {
  std::unique_lock lock(mutex_);
  ++holders_;
  changed_.notify_all();
  changed_.wait(lock, [&] { return open_; });
}

void Gate::open() {
  std::lock_guard lock(mutex_);
  open_ = true;
  changed_.notify_all();
}

void Gate::wait_for_holders(int count) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return holders_ >= count; });
}

InvokeBody body(std::string_view json_text) {
  auto parsed = json::parse(json_text);
  EXPECT_TRUE(parsed.has_value()) << json_text;
  return parsed ? std::move(*parsed) : json::Value();
}

CommandHarness::CommandHarness(std::span<const CommandRow> rows,
                               const std::function<void(CommandArmRegistry&)>& register_arms,
                               NativeCommandExecutorOptions options)
    : table_(rows),
      runtime_(TaskRuntimeOptions{.asynchronous_command_threads = 4,
                                  .blocking_threads = 2,
                                  .on_escaped_exception = [] { log_panic(); }}),
      host_{.states = states_,
            .events = {},
            .session = session_,
            .asynchronous_tasks = runtime_.asynchronous_commands(),
            .blocking_tasks = runtime_.blocking()} {
  CommandArmRegistry registry(table_);
  register_arms(registry);
  registry.add_interim_arms_for_the_rest();
  executor_ = std::make_unique<NativeCommandExecutor>(std::make_shared<const CommandDispatcher>(std::move(registry)),
                                                      host_, std::move(options));
}

CommandHarness::~CommandHarness() {
  executor_.reset();
  runtime_.asynchronous_commands().shutdown();
  runtime_.blocking().shutdown();
}

std::uint64_t CommandHarness::in_flight_after_settling(std::uint64_t expected) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::uint64_t in_flight = session_->snapshot().in_flight;
  while (in_flight != expected && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    in_flight = session_->snapshot().in_flight;
  }
  return in_flight;
}

void CommandHarness::invoke_with_body(const std::string& label, std::string command, InvokeBody invocation_body) {
  executor_->invoke(Invocation{std::move(command), std::move(invocation_body), answers_.responder_for(label)});
}

void CommandHarness::invoke(const std::string& label, std::string command, std::string_view body_json) {
  invoke_with_body(label, std::move(command), body(body_json));
}

InvokeAnswer CommandHarness::call(std::string command, std::string_view body_json) {
  const std::string label = "call-" + std::to_string(next_label_++);
  invoke(label, std::move(command), body_json);
  return answers_.wait_for(label);
}

}  // namespace tamrel::testing
