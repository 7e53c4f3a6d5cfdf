// The upgrade dialogs and explicit recovery with scripted answers, and the progress slot's replay,
// against HeadlessShell and a registry whose recovery operations record their calls.
#include "startup/upgrade_dialog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "base/json/json.h"
#include "diagnostic_log_capture.h"
#include "platform/headless_shell.h"
#include "startup/upgrade_progress.h"
#include "tests/support/temporary_directory.h"

namespace tamrel {
namespace {

struct DialogLine {
  std::string title;
  std::string buttons;
};

class UpgradeDialog : public ::testing::Test {
 protected:
  UpgradeDialog() {
    upgrades_.restore_previous_checkpoint = [this](const AppPaths&, std::string_view operation,
                                                   const std::function<void(std::string_view)>& report) {
      report("Verifying the previous library checkpoint…");
      return record("restore " + std::string(operation));
    };
    upgrades_.acknowledge_upgrade_recovery = [this](const AppPaths&, std::string_view operation) {
      return record("acknowledge " + std::string(operation));
    };
  }

  std::expected<void, std::string> record(std::string call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
    if (action_fails_) return std::unexpected(std::string("the checkpoint is damaged"));
    return {};
  }

  std::unique_ptr<HeadlessShell> make_shell(std::vector<DialogAnswer> answers, std::filesystem::path directory) {
    return std::make_unique<HeadlessShell>(HeadlessShellOptions{
        .data_directory = std::move(directory),
        .dialog_log = [this](std::string_view line) {
          auto parsed = json::parse(line);
          ASSERT_TRUE(parsed);
          const json::Object& dialog = parsed->as_object().find("dialog")->as_object();
          std::string buttons;
          for (const json::Value& button : dialog.find("buttons")->as_array()) {
            if (!buttons.empty()) buttons += ",";
            buttons += button.as_string();
          }
          std::lock_guard lock(mutex_);
          dialogs_.push_back(DialogLine{dialog.find("title")->as_string(), buttons});
        },
        .dialog_script = std::move(answers),
    });
  }

  RecoveryContext context() { return RecoveryContext{.operation_id = "op-1", .upgrades = &upgrades_, .blocking = &pool_}; }

  // Waits until the flow ended with an exit status; bounded, so a stuck flow fails the test.
  std::optional<int> wait_for_exit(HeadlessShell& shell) {
    for (int i = 0; i < 500 && !shell.recorded_exit_status(); ++i) {
      shell.wait_until_idle();
      if (!shell.recorded_exit_status()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    shell.wait_until_idle();
    return shell.recorded_exit_status();
  }

  std::vector<std::string> titles() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> result;
    for (const DialogLine& line : dialogs_) result.push_back(line.title);
    return result;
  }

  testing::TemporaryDirectory directory_;
  UpgradeRegistry upgrades_ = upgrade_registry_defaults();
  TaskPool pool_{TaskPoolOptions{.thread_name = "test-recovery", .maximum_threads = 1}};
  std::mutex mutex_;
  std::vector<std::string> calls_;
  std::vector<DialogLine> dialogs_;
  bool action_fails_ = false;
};

DialogAnswer pressed(std::string_view label) { return DialogAnswer::custom(std::string(label)); }

TEST_F(UpgradeDialog, EachPathEndsWithStatus78AndRunsAtMostItsOwnAction) {
  struct Case {
    const char* name;
    std::function<void(Shell&, RecoveryContext)> first;
    std::vector<DialogAnswer> answers;
    std::vector<std::string> titles;
    std::vector<std::string> calls;
  };
  const auto keep_or_update = [](Shell& shell, RecoveryContext context) {
    show_upgrade_choice(shell, std::move(context), "Your library is restored", "…", true);
  };
  const auto stopped = [](Shell& shell, RecoveryContext context) {
    handle_recovery_options_answer(shell, std::move(context), DialogAnswer::custom("Recovery options"));
  };
  const Case cases[] = {
      {"keep-or-update cancelled", keep_or_update, {pressed("Keep restored library")}, {"Your library is restored"}, {}},
      {"keep-or-update dismissed", keep_or_update, {DialogAnswer::cancel()}, {"Your library is restored"}, {}},
      {"stopped closed",
       [](Shell& shell, RecoveryContext context) {
         handle_recovery_options_answer(shell, std::move(context), pressed("Close Tamrel"));
       },
       {},
       {},
       {}},
      {"confirm-restore cancelled",
       stopped,
       {pressed("Restore backup…"), pressed("Close without restoring")},
       {"Choose how to recover your library", "Restore your library from the backup?"},
       {}},
      {"choose cancelled leads to confirm-retry, which is confirmed",
       stopped,
       {pressed("Try update again…"), pressed("Update on next launch"), DialogAnswer::ok()},
       {"Choose how to recover your library", "Try the library update again?", "Library update scheduled"},
       {"acknowledge op-1"}},
      {"confirm-restore confirmed",
       stopped,
       {pressed("Restore backup…"), pressed("Restore library"), DialogAnswer::ok()},
       {"Choose how to recover your library", "Restore your library from the backup?", "Your library was restored"},
       {"restore op-1"}},
      {"keep-or-update confirmed", keep_or_update, {pressed("Update on next launch"), DialogAnswer::ok()},
       {"Your library is restored", "Library update scheduled"}, {"acknowledge op-1"}},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    {
      std::lock_guard lock(mutex_);
      calls_.clear();
      dialogs_.clear();
    }
    auto shell = make_shell(each.answers, directory_.path());
    each.first(*shell, context());
    EXPECT_EQ(wait_for_exit(*shell), 78);
    EXPECT_EQ(titles(), each.titles);
    std::lock_guard lock(mutex_);
    EXPECT_EQ(calls_, each.calls);
  }
}

TEST_F(UpgradeDialog, ARestoreShowsTheMainWindowAndCarriesItsProgressInTheTitle) {
  auto shell = make_shell({DialogAnswer::ok()}, directory_.path());
  ASSERT_TRUE(shell->hide_window("main"));
  install_upgrade_progress_replay(*shell);
  start_explicit_recovery(*shell, context(), RecoveryChoice::RestorePreviousLibrary);
  EXPECT_EQ(wait_for_exit(*shell), 78);
  EXPECT_FALSE(shell->window("main")->hidden);
  EXPECT_EQ(shell->window("main")->title, "Tamrel — Verifying the previous library checkpoint…");
  const auto events = shell->recorded_events();
  ASSERT_EQ(events.size(), 1U);
  EXPECT_EQ(events[0].name, "tamrel-library-upgrade-progress");
  EXPECT_EQ(events[0].payload_json,
            R"({"sequence":1,"message":"Verifying the previous library checkpoint…","completed":false,"permille":null})");
}

TEST_F(UpgradeDialog, AFailedActionOrAnUnresolvableDirectoryIsReportedOnce) {
  struct Case {
    const char* name;
    bool fails;
    std::filesystem::path directory;
    std::size_t calls;
  };
  // A regular file where the data directory should be: its managed folders cannot be made.
  const std::filesystem::path blocked = directory_.path() / "not-a-directory";
  std::FILE* file = std::fopen(blocked.c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  const Case cases[] = {
      {"the action fails", true, directory_.path(), 1},
      {"the paths cannot be built", false, blocked / "io.vantor.kelbrand.tamrel.dev", 0},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    {
      std::lock_guard lock(mutex_);
      calls_.clear();
      dialogs_.clear();
      action_fails_ = each.fails;
    }
    testing::DiagnosticLogCapture log;
    auto shell = make_shell({DialogAnswer::ok()}, each.directory);
    start_explicit_recovery(*shell, context(), RecoveryChoice::ScheduleRetry);
    EXPECT_EQ(wait_for_exit(*shell), 78);
    EXPECT_EQ(titles(), std::vector<std::string>{"The recovery step did not finish"});
    EXPECT_EQ(log.events("explicit_upgrade_recovery_failed").size(), 1U);
    std::lock_guard lock(mutex_);
    EXPECT_EQ(calls_.size(), each.calls);
  }
}

TEST_F(UpgradeDialog, TheReplayIsInstalledOnceAndRepeatsTheLatestProgressUnchanged) {
  auto shell = make_shell({}, directory_.path());
  install_upgrade_progress_replay(*shell);
  install_upgrade_progress_replay(*shell);
  shell->inject_frontend_event("tamrel-library-upgrade-progress-request", "null");
  shell->wait_until_idle();
  EXPECT_TRUE(shell->recorded_events().empty());

  send_upgrade_progress_event(*shell, "A", false);
  send_upgrade_permille_event(*shell, 1500);
  send_upgrade_progress_event(*shell, "B", true);
  shell->inject_frontend_event("tamrel-library-upgrade-progress-request", "null");
  shell->wait_until_idle();
  std::vector<std::string> payloads;
  for (const RecordedEvent& event : shell->recorded_events()) payloads.push_back(event.payload_json);
  EXPECT_EQ(payloads, (std::vector<std::string>{
                          R"({"sequence":1,"message":"A","completed":false,"permille":null})",
                          R"({"sequence":2,"message":"A","completed":false,"permille":1000})",
                          R"({"sequence":3,"message":"B","completed":true,"permille":1000})",
                          R"({"sequence":3,"message":"B","completed":true,"permille":1000})",
                      }));
}

}  // namespace
}  // namespace tamrel
