// The start-up failure report through HeadlessShell: how each failure text is classified, what
// is logged (event, level, fields in order), the standard-error line, the dialog, and the exit
// status 78 when the dialog closes; and each branch of the upgrade path.
#include "startup/startup_failure_report.h"

#include <gtest/gtest.h>

#include <mutex>

#include "base/json/json.h"
#include "diagnostic_log_capture.h"
#include "platform/headless_shell.h"
#include "standard_error_capture.h"
#include "startup/startup_stage.h"

namespace tamrel {
namespace {

struct ShownDialog {
  std::string kind;
  std::string title;
  std::string message;
  std::string buttons;
};

// Runs the report on a fresh HeadlessShell with a main window; answers what it showed.
struct ReportRun {
  std::vector<ShownDialog> dialogs;
  std::string standard_error;
  std::vector<json::Value> log;
  std::optional<int> exit_status;
  bool window_hidden = false;
};

ReportRun run_report(std::string_view text, const UpgradeRegistry& upgrades, const std::filesystem::path& data_dir,
                     std::vector<DialogAnswer> answers = {}) {
  ReportRun run;
  std::mutex mutex;
  testing::DiagnosticLogCapture log;
  HeadlessShell shell(HeadlessShellOptions{.data_directory = data_dir,
                                           .dialog_log =
                                               [&](std::string_view line) {
                                                 const json::Value parsed = json::parse(line).value();
                                                 const json::Value& dialog = *parsed.find("dialog");
                                                 std::string buttons;
                                                 for (const json::Value& button : dialog.find("buttons")->as_array()) {
                                                   buttons += (buttons.empty() ? "" : ",") + button.as_string();
                                                 }
                                                 std::lock_guard lock(mutex);
                                                 run.dialogs.push_back({dialog.find("kind")->as_string(),
                                                                        dialog.find("title")->as_string(),
                                                                        dialog.find("message")->as_string(), buttons});
                                               },
                                           .dialog_script = std::move(answers)});
  testing::StandardErrorCapture standard_error;
  report_startup_failure(shell, text, upgrades);
  shell.wait_until_idle();
  run.standard_error = standard_error.finish();
  run.log = log.lines();
  run.exit_status = shell.recorded_exit_status();
  run.window_hidden = shell.window("main")->hidden;
  return run;
}

const json::Value* find_event(const std::vector<json::Value>& lines, std::string_view event) {
  for (const json::Value& line : lines) {
    if (line.find("event")->as_string() == event) return &line;
  }
  return nullptr;
}

class FailureReport : public ::testing::Test {
 protected:
  testing::TemporaryDirectory scratch_;
  std::filesystem::path data_dir_ = scratch_ / "io.vantor.kelbrand.tamrel.dev";
};

TEST_F(FailureReport, EachPlainFailureIsLoggedWrittenAndShownAsItsKind) {
  const std::string in_use =
      "TAMREL_STARTUP_STAGE:library_lock:TAMREL_LIBRARY_IN_USE: Another Tamrel process is using this library.";
  const std::string pre_public_detail =
      "PRE_PUBLIC_DATABASE_REQUIRES_RESET: This library requires explicit pre-public recovery. No upgrade was "
      "attempted.";
  struct Case {
    std::string text;
    std::string level;
    std::string event;
    std::string fields;
    std::string standard_error;
    std::string kind;
    std::string title;
  };
  const std::string native = R"("reasonCode":"native_startup_failed")";
  const std::string pre_public_line =
      "tamrel startup blocked: pre-public data requires manual recovery; the database was left unchanged.";
  const Case cases[] = {
      {"", "error", "application_startup_failed", R"({)" + native + R"(,"startupStage":null})",
       "tamrel startup blocked: ", "error", "tamrel could not start"},
      {"TAMREL_STARTUP_STAGE", "error", "application_startup_failed", R"({)" + native + R"(,"startupStage":null})",
       "tamrel startup blocked: TAMREL_STARTUP_STAGE", "error", "tamrel could not start"},
      {"TAMREL_STARTUP_STAGE:", "error", "application_startup_failed", R"({)" + native + R"(,"startupStage":null})",
       "tamrel startup blocked: TAMREL_STARTUP_STAGE:", "error", "tamrel could not start"},
      {"TAMREL_STARTUP_STAGE:library_lock", "error", "application_startup_failed",
       R"({)" + native + R"(,"startupStage":null})", "tamrel startup blocked: TAMREL_STARTUP_STAGE:library_lock",
       "error", "tamrel could not start"},
      {"TAMREL_STARTUP_STAGE::", "error", "application_startup_failed", R"({)" + native + R"(,"startupStage":""})",
       "tamrel startup blocked: TAMREL_STARTUP_STAGE::", "error", "tamrel could not start"},
      {"startup worker panicked: boom", "error", "application_startup_failed",
       R"({)" + native + R"(,"startupStage":null})", "tamrel startup blocked: startup worker panicked: boom", "error",
       "tamrel could not start"},
      {"TAMREL_STARTUP_STAGE:restore_commit:commit failed", "error", "application_startup_failed",
       R"({)" + native + R"(,"startupStage":"restore_commit"})",
       "tamrel startup blocked: TAMREL_STARTUP_STAGE:restore_commit:commit failed", "error", "tamrel could not start"},
      {in_use, "error", "application_startup_blocked",
       R"({"reasonCode":"library_already_open","startupStage":"library_lock"})", "tamrel startup blocked: " + in_use,
       "error", "This library is already open"},
      {"TAMREL_STARTUP_STAGE:upgrade_preflight:" + pre_public_detail, "warn", "application_startup_blocked",
       R"({"reasonCode":"pre_public_database_requires_manual_recovery","startupStage":"upgrade_preflight"})",
       pre_public_line, "warning", "Pre-public data needs manual recovery"},
      {"TAMREL_STARTUP_STAGE:database_open:" + pre_public_detail, "warn", "application_startup_blocked",
       R"({"reasonCode":"pre_public_database_requires_manual_recovery","startupStage":"database_open"})",
       pre_public_line, "warning", "Pre-public data needs manual recovery"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.text);
    const ReportRun run = run_report(each.text, upgrade_registry_defaults(), data_dir_);
    const json::Value* logged = find_event(run.log, each.event);
    ASSERT_NE(logged, nullptr);
    EXPECT_EQ(logged->find("level")->as_string(), each.level);
    EXPECT_EQ(logged->find("target")->as_string(), "tamrel.app.startup");
    EXPECT_EQ(json::write(*logged->find("fields")), each.fields);
    EXPECT_NE(run.standard_error.find("\n" + each.standard_error + "\n"), std::string::npos) << run.standard_error;
    ASSERT_EQ(run.dialogs.size(), 1U);
    EXPECT_EQ(run.dialogs[0].kind, each.kind);
    EXPECT_EQ(run.dialogs[0].title, each.title);
    EXPECT_EQ(run.dialogs[0].buttons, "Ok");
    EXPECT_EQ(run.exit_status, 78);
    EXPECT_TRUE(run.window_hidden);
  }
}

TEST_F(FailureReport, ThePrePublicTextQuotesTheDirectorySafely) {
  const std::string plain = pre_public_recovery_text("/home/learner/io.vantor.kelbrand.tamrel");
  EXPECT_NE(plain.find("\n\nbash ./scripts/transition-pre-public-data.sh --data-dir "
                       "\"/home/learner/io.vantor.kelbrand.tamrel\" --confirm\n\n"),
            std::string::npos);
  EXPECT_TRUE(plain.ends_with(
      "\n\n./scripts/reset-pre-public-data.sh --data-dir \"/home/learner/io.vantor.kelbrand.tamrel\" "
      "--confirm-empty-library"));
  EXPECT_NE(pre_public_recovery_text(std::nullopt).find("--data-dir \"<application data directory>\" --confirm\n"),
            std::string::npos);
  const std::string hostile = pre_public_recovery_text("/tmp/$(touch x)/it's \"here\"/io.vantor.kelbrand.tamrel");
  EXPECT_NE(hostile.find("--data-dir '/tmp/$(touch x)/it'\\''s \"here\"/io.vantor.kelbrand.tamrel' --confirm\n"),
            std::string::npos);
}

TEST_F(FailureReport, TheUpgradePathFollowsTheRecoveryState) {
  using State = std::expected<std::optional<UpgradeRecoveryStatus>, std::string>;
  struct Case {
    const char* name;
    std::string stage;
    State state;
    std::string title;
    std::string buttons;
  };
  const Case cases[] = {
      {"none at preflight", "upgrade_preflight", std::nullopt, "This version cannot open the library", "Close Tamrel"},
      {"none at candidate", "upgrade_candidate", std::nullopt, "Library update could not start", "Close Tamrel"},
      {"unreadable", "upgrade_candidate", std::unexpected("the intent file is damaged"),
       "Tamrel cannot verify the recovery information", "Close Tamrel"},
      {"unresolved", "upgrade_pdf_runtime", UpgradeRecoveryStatus{"op", true, false, true},
       "Library recovery is not finished", "Close Tamrel"},
      {"restored", "upgrade_candidate", UpgradeRecoveryStatus{"op", true, true, false}, "Your library is restored",
       "Update on next launch,Keep restored library"},
      {"checkpoint retained", "upgrade_candidate", UpgradeRecoveryStatus{"op", true, false, false},
       "Library update stopped", "Recovery options,Close Tamrel"},
      {"neither", "upgrade_commit", UpgradeRecoveryStatus{"op", false, false, false}, "Library update needs attention",
       "Update on next launch,Close without updating"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    UpgradeRegistry upgrades = upgrade_registry_defaults();
    upgrades.read_upgrade_recovery_status = [state = each.state](const AppPaths&) { return state; };
    const std::string text = "TAMREL_STARTUP_STAGE:" + each.stage + ":The upgrade stopped.";
    const ReportRun run = run_report(text, upgrades, data_dir_, {DialogAnswer::custom("Recovery options")});
    const json::Value* blocked = find_event(run.log, "library_upgrade_blocked");
    ASSERT_NE(blocked, nullptr);
    EXPECT_EQ(blocked->find("target")->as_string(), "tamrel.library.upgrade");
    EXPECT_EQ(json::write(*blocked->find("fields")), R"({"startupStage":")" + each.stage + R"("})");
    EXPECT_EQ(find_event(run.log, "upgrade_recovery_metadata_invalid") != nullptr, !each.state.has_value());
    EXPECT_NE(run.standard_error.find("Tamrel library update blocked: " + text + "\n"), std::string::npos);
    // "Recovery options" leads on to the choose dialog, whose dismissal leads to the retry
    // confirmation; every other first dialog is the only one.
    const std::size_t shown = std::string_view(each.name) == "checkpoint retained" ? 3U : 1U;
    ASSERT_EQ(run.dialogs.size(), shown);
    if (shown == 3U) {
      EXPECT_EQ(run.dialogs[1].title, "Choose how to recover your library");
      EXPECT_EQ(run.dialogs[2].title, "Try the library update again?");
    }
    EXPECT_EQ(run.dialogs[0].title, each.title);
    EXPECT_EQ(run.dialogs[0].buttons, each.buttons);
    EXPECT_EQ(run.exit_status, 78);
    EXPECT_TRUE(run.window_hidden);
  }
  // Building the paths to read the state created the managed directories, nothing else.
  EXPECT_TRUE(std::filesystem::is_directory(data_dir_ / "assets" / "images"));
  EXPECT_FALSE(std::filesystem::exists(data_dir_ / "library.sqlite3"));
}

TEST_F(FailureReport, SplittingNeverFailsOnShortOrOddTexts) {
  EXPECT_EQ(split_startup_failure(""), (StartupFailure{std::nullopt, ""}));
  EXPECT_EQ(split_startup_failure("TAMREL_STARTUP_STAGE:a:b:c"), (StartupFailure{"a", "b:c"}));
  EXPECT_EQ(split_startup_failure("TAMREL_STARTUP_STAGE:stage:"), (StartupFailure{"stage", ""}));
  EXPECT_EQ(split_startup_failure("tamrel_startup_stage:a:b"), (StartupFailure{std::nullopt, "tamrel_startup_stage:a:b"}));
}

}  // namespace
}  // namespace tamrel
