// The close confirmation's answer, run as the close guard runs it: the dialog shown through
// HeadlessShell, the answer handled on a thread of its own, a fake lifecycle recorder.
#include "startup/close_confirmation.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "platform/headless_shell.h"

namespace tamrel {
namespace {

class FakeLifecycleRecorder final : public LifecycleRecorder {
 public:
  LifecycleRecord record_lifecycle_phase(LifecyclePhase phase) override {
    std::lock_guard lock(mutex_);
    LifecycleRecord record;
    record.sequence = ++sequence_;
    record.phase = phase;
    record.observed_at_utc_millis = 1'700'000'000'000 + static_cast<std::int64_t>(sequence_);
    phases_.push_back(phase);
    return record;
  }
  std::vector<LifecyclePhase> phases() {
    std::lock_guard lock(mutex_);
    return phases_;
  }

 private:
  std::mutex mutex_;
  std::uint64_t sequence_ = 0;
  std::vector<LifecyclePhase> phases_;
};

struct EmittedEvent {
  std::string name;
  std::string payload;
  bool flag_set_when_emitted = false;
};

const MessageDialog kCloseDialog{
    "Study processing is still running",
    "A document, collection, semantic preparation, tutor, device synchronization, or library maintenance operation "
    "is still running. Closing tamrel will interrupt the request. Previously saved material and conversation "
    "messages will remain available. Close anyway?",
    MessageDialogKind::Warning, ConfirmationButtons{"Close tamrel", "Keep working"}};

class CloseConfirmation : public ::testing::Test {
 protected:
  CloseConfirmation() {
    close_prompt_open().store(false);
    HeadlessShellOptions options;
    options.event_sink = [this](std::string_view name, std::string_view payload) {
      std::lock_guard lock(mutex_);
      events_.push_back(EmittedEvent{std::string(name), std::string(payload), close_prompt_open().load()});
    };
    options.dialog_log = [this](std::string_view line) {
      std::lock_guard lock(mutex_);
      dialog_lines_.emplace_back(line);
    };
    shell_ = std::make_unique<HeadlessShell>(std::move(options));
    // Work is running: every close request of "main" is held, and the first one while no
    // dialog is open shows the confirmation, as the close guard does.
    shell_->set_close_request_handler([this](std::string_view label) {
      if (label == "main" && !close_prompt_open().exchange(true)) start_answer_thread();
      return CloseRequestAnswer::Prevent;
    });
  }
  ~CloseConfirmation() override {
    for (std::thread& thread : answer_threads_) thread.join();
    close_prompt_open().store(false);
  }

  void start_answer_thread() {
    CloseConfirmationCapture capture;
    capture.window_label = "main";
    capture.answer = ask_message_dialog(*shell_, kCloseDialog);
    capture.confirming_label = "Close tamrel";
    capture.lifecycle = recorder_;
    capture.shell = shell_.get();
    std::lock_guard lock(mutex_);
    answer_threads_.emplace_back(handle_close_confirmation_answer, std::move(capture));
  }

  // Asks to close "main" and waits until the answer thread is done.
  void close_main_window() {
    ASSERT_TRUE(shell_->request_window_close("main").has_value());
    shell_->wait_until_idle();
    std::vector<std::thread> threads;
    {
      std::lock_guard lock(mutex_);
      threads.swap(answer_threads_);
    }
    for (std::thread& thread : threads) thread.join();
    shell_->wait_until_idle();
  }

  std::vector<EmittedEvent> events() {
    std::lock_guard lock(mutex_);
    return events_;
  }
  std::size_t dialogs_shown() {
    std::lock_guard lock(mutex_);
    return dialog_lines_.size();
  }

  std::mutex mutex_;
  std::vector<EmittedEvent> events_;
  std::vector<std::string> dialog_lines_;
  std::vector<std::thread> answer_threads_;
  std::shared_ptr<FakeLifecycleRecorder> recorder_ = std::make_shared<FakeLifecycleRecorder>();
  std::unique_ptr<HeadlessShell> shell_;
};

TEST_F(CloseConfirmation, AnswersConfirmOnlyWhenTheyNameTheConfirmingButton) {
  const std::optional<std::string> close_label = "Close tamrel";
  const std::optional<std::string> no_label;
  const struct {
    DialogAnswer answer;
    const std::optional<std::string>& label;
    bool confirms;
  } cases[] = {
      {DialogAnswer::yes(), close_label, true},
      {DialogAnswer::ok(), close_label, true},
      {DialogAnswer::no(), close_label, false},
      {DialogAnswer::cancel(), close_label, false},
      {DialogAnswer::custom("Close tamrel"), close_label, true},
      {DialogAnswer::custom("Keep working"), close_label, false},
      {DialogAnswer::custom("close tamrel"), close_label, false},
      {DialogAnswer::custom("Close tamrel "), close_label, false},
      {DialogAnswer::custom(""), close_label, false},
      {DialogAnswer::custom("Ok"), close_label, false},
      {DialogAnswer::custom("Ok"), no_label, true},
      {DialogAnswer::custom("OK"), no_label, false},
      {DialogAnswer::custom("ok"), no_label, false},
      {DialogAnswer::custom("Yes"), no_label, false},
      {DialogAnswer::yes(), no_label, true},
      {DialogAnswer::cancel(), no_label, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(answer_confirms_close(c.answer, c.label), c.confirms)
        << c.answer.text() << " with label " << c.label.value_or("(none)");
  }
}

TEST_F(CloseConfirmation, ConfirmingRecordsTerminatingThenDestroysWithoutACloseRequest) {
  shell_->script_dialog_answers({DialogAnswer::custom("Close tamrel")});
  close_main_window();

  EXPECT_EQ(recorder_->phases(), std::vector<LifecyclePhase>{LifecyclePhase::Terminating});
  const std::vector<EmittedEvent> emitted = events();
  ASSERT_EQ(emitted.size(), 1u);
  EXPECT_EQ(emitted[0].name, "tamrel-lifecycle");
  EXPECT_EQ(emitted[0].payload,
            R"({"schemaVersion":1,"sequence":1,"phase":"terminating","observedAtUtcMillis":1700000000001})");
  EXPECT_FALSE(emitted[0].flag_set_when_emitted);
  const auto window = shell_->window("main");
  ASSERT_TRUE(window.has_value());
  EXPECT_TRUE(window->destroyed);
  EXPECT_EQ(window->destroy_requests, 1u);
  EXPECT_EQ(window->close_requests, 1u);  // only the user's, none from the destruction
  EXPECT_FALSE(close_prompt_open().load());
}

TEST_F(CloseConfirmation, DecliningKeepsTheWindowAndTheNextCloseAsksAgain) {
  shell_->script_dialog_answers({DialogAnswer::custom("Keep working"), DialogAnswer::custom("close tamrel")});
  close_main_window();
  const auto window = shell_->window("main");
  ASSERT_TRUE(window.has_value());
  EXPECT_FALSE(window->destroyed);
  EXPECT_EQ(window->destroy_requests, 0u);

  close_main_window();
  EXPECT_EQ(dialogs_shown(), 2u);
  EXPECT_EQ(recorder_->phases(), (std::vector<LifecyclePhase>{LifecyclePhase::Foreground, LifecyclePhase::Foreground}));
  const std::vector<EmittedEvent> emitted = events();
  ASSERT_EQ(emitted.size(), 2u);
  EXPECT_EQ(emitted[1].payload,
            R"({"schemaVersion":1,"sequence":2,"phase":"foreground","observedAtUtcMillis":1700000000002})");
  for (const EmittedEvent& event : emitted) EXPECT_FALSE(event.flag_set_when_emitted);
  EXPECT_FALSE(shell_->window("main")->destroyed);
}

TEST_F(CloseConfirmation, StandardAnswersAndDismissal) {
  const struct {
    std::vector<DialogAnswer> script;
    LifecyclePhase phase;
    bool destroyed;
  } cases[] = {
      {{DialogAnswer::yes()}, LifecyclePhase::Terminating, true},
      {{DialogAnswer::ok()}, LifecyclePhase::Terminating, true},
      {{DialogAnswer::no()}, LifecyclePhase::Foreground, false},
      {{DialogAnswer::cancel()}, LifecyclePhase::Foreground, false},
      {{}, LifecyclePhase::Foreground, false},  // dismissed: the shell answers Cancel
  };
  for (const auto& c : cases) {
    close_prompt_open().store(false);
    auto recorder = std::make_shared<FakeLifecycleRecorder>();
    HeadlessShellOptions options;
    options.dialog_script = c.script;
    options.dialog_log = [](std::string_view) {};
    HeadlessShell shell(std::move(options));
    ASSERT_FALSE(close_prompt_open().exchange(true));
    CloseConfirmationCapture capture{"main", ask_message_dialog(shell, kCloseDialog), "Close tamrel", recorder, &shell};
    std::thread(handle_close_confirmation_answer, std::move(capture)).join();
    shell.wait_until_idle();
    EXPECT_EQ(recorder->phases(), std::vector<LifecyclePhase>{c.phase});
    EXPECT_EQ(shell.window("main")->destroyed, c.destroyed);
    EXPECT_FALSE(close_prompt_open().load());
  }
}

TEST_F(CloseConfirmation, ADialogThatVanishesDeclinesAndAFailedDestroyIsDropped) {
  {
    std::promise<DialogAnswer> never_answered;
    CloseConfirmationCapture capture{"main", never_answered.get_future(), "Close tamrel", recorder_, shell_.get()};
    close_prompt_open().store(true);
    std::thread answer(handle_close_confirmation_answer, std::move(capture));
    { auto dropped = std::move(never_answered); }
    answer.join();
  }
  EXPECT_EQ(recorder_->phases(), std::vector<LifecyclePhase>{LifecyclePhase::Foreground});

  // The window is already gone: the destroy request fails, and the answer still completes.
  std::promise<DialogAnswer> confirmed;
  confirmed.set_value(DialogAnswer::custom("Close tamrel"));
  CloseConfirmationCapture capture{"other", confirmed.get_future(), "Close tamrel", recorder_, shell_.get()};
  std::thread(handle_close_confirmation_answer, std::move(capture)).join();
  EXPECT_EQ(recorder_->phases(), (std::vector<LifecyclePhase>{LifecyclePhase::Foreground, LifecyclePhase::Terminating}));
  EXPECT_EQ(events().size(), 2u);
  EXPECT_FALSE(close_prompt_open().load());
}

}  // namespace
}  // namespace tamrel
