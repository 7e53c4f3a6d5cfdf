// The close guard against HeadlessShell: a shell around it keeps the prompt open until the test
// answers it, so that closes can arrive while it is shown.
#include "startup/close_guard.h"

#include <gtest/gtest.h>

#include <mutex>

#include "base/json/json.h"
#include "platform/headless_shell.h"
#include "platform/platform_runtime.h"
#include "startup/close_confirmation.h"
#include "tests/support/temporary_directory.h"

namespace tamrel {
namespace {

// Forwards everything to a HeadlessShell but holds message dialogs until answer_prompt().
class PromptHoldingShell final : public Shell {
 public:
  explicit PromptHoldingShell(HeadlessShell& inner) : inner_(inner) {}

  Result<std::filesystem::path> application_data_directory() const override {
    return inner_.application_data_directory();
  }
  std::optional<std::filesystem::path> resource_directory() const override { return inner_.resource_directory(); }
  bool has_window(std::string_view label) const override { return inner_.has_window(label); }
  Result<void> set_window_title(std::string_view label, std::string_view title) override {
    return inner_.set_window_title(label, title);
  }
  Result<void> set_window_icon(std::string_view label, RgbaPixels icon) override {
    return inner_.set_window_icon(label, icon);
  }
  Result<void> hide_window(std::string_view label) override { return inner_.hide_window(label); }
  Result<void> show_window(std::string_view label) override { return inner_.show_window(label); }
  Result<void> destroy_window(std::string_view label) override { return inner_.destroy_window(label); }
  void set_close_request_handler(std::function<CloseRequestAnswer(std::string_view)> handler) override {
    inner_.set_close_request_handler(std::move(handler));
  }
  Result<void> emit_event(std::string_view name, std::string_view payload) override {
    return inner_.emit_event(name, payload);
  }
  FrontendListenerId listen_frontend_event(std::string name, FrontendEventHandler handler) override {
    return inner_.listen_frontend_event(std::move(name), std::move(handler));
  }
  void unlisten_frontend_event(FrontendListenerId id) override { inner_.unlisten_frontend_event(id); }
  void show_message_dialog(MessageDialog dialog, std::function<void(DialogAnswer)> on_answer) override {
    std::lock_guard lock(mutex_);
    shown_.push_back(dialog);
    pending_ = std::move(on_answer);
  }
  Result<void> post_to_ui_thread(std::function<void()> task) override { return inner_.post_to_ui_thread(std::move(task)); }
  void exit_process(int status) override { inner_.exit_process(status); }
  ManagedStateRegistry& managed_state() override { return inner_.managed_state(); }
  Result<void> open_url(std::string_view url, std::optional<std::string_view> program) override {
    return inner_.open_url(url, program);
  }
  Result<void> reveal_path(const std::filesystem::path& path) override { return inner_.reveal_path(path); }

  std::vector<MessageDialog> shown() {
    std::lock_guard lock(mutex_);
    return shown_;
  }
  void answer_prompt(DialogAnswer answer) {
    std::function<void(DialogAnswer)> pending;
    {
      std::lock_guard lock(mutex_);
      pending = std::exchange(pending_, nullptr);
    }
    ASSERT_TRUE(pending);
    pending(std::move(answer));
  }

 private:
  HeadlessShell& inner_;
  std::mutex mutex_;
  std::vector<MessageDialog> shown_;
  std::function<void(DialogAnswer)> pending_;
};

class CloseGuard : public ::testing::Test {
 protected:
  void SetUp() override { close_prompt_open().store(false); }
  void TearDown() override { close_prompt_open().store(false); }

  void publish_runtime() {
    ASSERT_TRUE(headless_.managed_state().publish(platform::fake_platform_runtime("io.vantor.kelbrand.tamrel.dev", 1)));
  }

  // The lifecycle events sent so far, as (phase, sequence).
  std::vector<std::pair<std::string, std::uint64_t>> lifecycle() {
    headless_.wait_until_idle();
    std::vector<std::pair<std::string, std::uint64_t>> events;
    for (const RecordedEvent& event : headless_.recorded_events()) {
      if (event.name != kLifecycleEventName) continue;
      auto record = json::parse(event.payload_json);
      EXPECT_TRUE(record);
      events.emplace_back(record->as_object().find("phase")->as_string(),
                          record->as_object().find("sequence")->as_u64());
    }
    return events;
  }

  std::vector<std::string> phases() {
    std::vector<std::string> names;
    for (const auto& [phase, sequence] : lifecycle()) names.push_back(phase);
    return names;
  }

  CloseGuardChecks idle_checks() {
    return CloseGuardChecks{.document_tasks = nullptr,
                            .learning_operations = nullptr,
                            .learning_tasks = registry_,
                            .library_session = session_};
  }

  testing::TemporaryDirectory directory_;
  HeadlessShell headless_{HeadlessShellOptions{.data_directory = directory_.path()}};
  PromptHoldingShell shell_{headless_};
  std::shared_ptr<LearningTaskRegistry> registry_ = LearningTaskRegistry::create();
  std::shared_ptr<LibrarySessionState> session_ = LibrarySessionState::create();
};

TEST_F(CloseGuard, BeforeStartUpPublishedItsRuntimeACloseGoesAheadSilently) {
  auto admission = registry_->admit(AdmissionKind::ordinary);
  ASSERT_TRUE(admission);
  EXPECT_EQ(handle_main_window_close(shell_, "main", idle_checks()), CloseRequestAnswer::Allow);
  EXPECT_TRUE(lifecycle().empty());
  EXPECT_TRUE(shell_.shown().empty());
}

TEST_F(CloseGuard, AnIdleCloseSendsTerminationRequestedThenTerminating) {
  publish_runtime();
  EXPECT_EQ(handle_main_window_close(shell_, "main", idle_checks()), CloseRequestAnswer::Allow);
  const auto events = lifecycle();
  ASSERT_EQ(events.size(), 2U);
  EXPECT_EQ(events[0].first, "termination_requested");
  EXPECT_EQ(events[1].first, "terminating");
  EXPECT_EQ(events[1].second, events[0].second + 1);
  EXPECT_TRUE(shell_.shown().empty());
}

TEST_F(CloseGuard, ABusyCloseShowsOnePromptAndDecliningReturnsToForeground) {
  publish_runtime();
  auto admission = registry_->admit(AdmissionKind::ordinary);
  ASSERT_TRUE(admission);

  EXPECT_EQ(handle_main_window_close(shell_, "main", idle_checks()), CloseRequestAnswer::Prevent);
  EXPECT_EQ(handle_main_window_close(shell_, "main", idle_checks()), CloseRequestAnswer::Prevent);
  ASSERT_EQ(shell_.shown().size(), 1U);
  const MessageDialog prompt = shell_.shown()[0];
  EXPECT_EQ(prompt.title, "Study processing is still running");
  EXPECT_EQ(prompt.buttons, (ConfirmationButtons{"Close tamrel", "Keep working"}));
  EXPECT_EQ(phases(), (std::vector<std::string>{"termination_requested", "termination_requested"}));

  shell_.answer_prompt(DialogAnswer::custom("Keep working"));
  EXPECT_EQ(phases().back(), "foreground");
  EXPECT_FALSE(close_prompt_open().load());
  EXPECT_TRUE(headless_.window("main")->destroy_requests == 0);

  EXPECT_EQ(handle_main_window_close(shell_, "main", idle_checks()), CloseRequestAnswer::Prevent);
  EXPECT_EQ(shell_.shown().size(), 2U);
  shell_.answer_prompt(DialogAnswer::custom("Close tamrel"));
  headless_.wait_until_idle();
  EXPECT_EQ(phases(), (std::vector<std::string>{"termination_requested", "termination_requested", "foreground",
                                                "termination_requested", "terminating"}));
  EXPECT_EQ(headless_.window("main")->destroy_requests, 1U);
  const auto events = lifecycle();
  for (std::size_t i = 1; i < events.size(); ++i) EXPECT_GT(events[i].second, events[i - 1].second);
}

TEST_F(CloseGuard, DamagedRegistriesHoldTheCloseExceptTheDocumentTasks) {
  struct Case {
    const char* name;
    std::function<void(CloseGuardChecks&)> damage;
    CloseRequestAnswer expected;
  };
  const Case cases[] = {
      {"damaged document tasks", [](CloseGuardChecks& checks) { checks.document_tasks = [] { return WorkCheck::damaged; }; },
       CloseRequestAnswer::Allow},
      {"running document tasks",
       [](CloseGuardChecks& checks) { checks.document_tasks = [] { return WorkCheck::running; }; },
       CloseRequestAnswer::Prevent},
      {"damaged learning operations",
       [](CloseGuardChecks& checks) { checks.learning_operations = [] { return WorkCheck::damaged; }; },
       CloseRequestAnswer::Prevent},
      {"damaged learning registry", [](CloseGuardChecks& checks) { checks.learning_tasks->poison_for_testing(); },
       CloseRequestAnswer::Prevent},
      {"damaged library session", [](CloseGuardChecks& checks) { checks.library_session->damage_for_testing(); },
       CloseRequestAnswer::Prevent},
      {"library commands in flight",
       [](CloseGuardChecks& checks) { checks.library_session->set_counters_for_testing(0, 1); },
       CloseRequestAnswer::Prevent},
  };
  publish_runtime();
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    close_prompt_open().store(false);
    CloseGuardChecks checks{.learning_tasks = LearningTaskRegistry::create(),
                            .library_session = LibrarySessionState::create()};
    each.damage(checks);
    EXPECT_EQ(handle_main_window_close(shell_, "main", checks), each.expected);
  }
}

TEST_F(CloseGuard, AnotherWindowIsNeverHeldButStillReportsBothPhases) {
  publish_runtime();
  auto admission = registry_->admit(AdmissionKind::ordinary);
  ASSERT_TRUE(admission);
  EXPECT_EQ(handle_main_window_close(shell_, "settings", idle_checks()), CloseRequestAnswer::Allow);
  EXPECT_EQ(phases(), (std::vector<std::string>{"termination_requested", "terminating"}));
  EXPECT_TRUE(shell_.shown().empty());
}

TEST_F(CloseGuard, ChecksNobodyRegisteredCountAsIdle) {
  const CloseGuardChecks process = process_close_guard_checks();
  EXPECT_FALSE(process.document_tasks);
  EXPECT_FALSE(process.learning_operations);
  EXPECT_FALSE(close_guard_busy(CloseGuardChecks{}));
}

}  // namespace
}  // namespace tamrel
