// HeadlessShell: the window model, close requests against destruction, scripted dialogs and
// their log lines, events both ways, the user-interface thread and the recorded exit.
#include "platform/headless_shell.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace tamrel {
namespace {

struct Capture {
  std::mutex mutex;
  std::vector<std::string> lines;
  void add(std::string_view line) {
    std::lock_guard lock(mutex);
    lines.emplace_back(line);
  }
};

HeadlessShellOptions quiet_options(Capture& capture) {
  HeadlessShellOptions options;
  options.data_directory = "/data/io.vantor.kelbrand.tamrel.dev";
  options.dialog_log = [&capture](std::string_view line) { capture.add(line); };
  return options;
}

TEST(HeadlessShell, WindowModelRecordsWhatIsAskedOfIt) {
  Capture capture;
  HeadlessShell shell(quiet_options(capture));
  EXPECT_TRUE(shell.has_window("main"));
  EXPECT_FALSE(shell.has_window("other"));
  const std::uint8_t pixels[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  ASSERT_TRUE(shell.set_window_title("main", "tamrel").has_value());
  ASSERT_TRUE(shell.set_window_icon("main", RgbaPixels{2, 2, pixels}).has_value());
  ASSERT_TRUE(shell.hide_window("main").has_value());
  shell.wait_until_idle();
  auto window = shell.window("main");
  ASSERT_TRUE(window.has_value());
  EXPECT_EQ(window->title, "tamrel");
  EXPECT_EQ(window->icon_rgba, std::vector<std::uint8_t>(std::begin(pixels), std::end(pixels)));
  EXPECT_EQ(window->icon_width, 2u);
  EXPECT_TRUE(window->hidden);
  ASSERT_TRUE(shell.show_window("main").has_value());
  ASSERT_TRUE(shell.destroy_window("main").has_value());
  shell.wait_until_idle();
  window = shell.window("main");
  EXPECT_FALSE(window->hidden);
  EXPECT_TRUE(window->destroyed);
  EXPECT_EQ(window->destroy_requests, 1u);
  EXPECT_FALSE(shell.has_window("main"));

  for (const auto& result : {shell.set_window_title("main", "x"), shell.hide_window("main"),
                             shell.destroy_window("main"), shell.set_window_title("other", "x")}) {
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().code, "shell_window_not_found");
  }
  HeadlessShellOptions windowless = quiet_options(capture);
  windowless.with_main_window = false;
  EXPECT_FALSE(HeadlessShell(std::move(windowless)).has_window("main"));
}

TEST(HeadlessShell, CloseRequestsReachTheHandlerAndDestructionDoesNot) {
  Capture capture;
  HeadlessShell shell(quiet_options(capture));
  int asked = 0;
  CloseRequestAnswer answer = CloseRequestAnswer::Prevent;
  shell.set_close_request_handler([&](std::string_view label) {
    EXPECT_EQ(label, "main");
    ++asked;
    return answer;
  });
  ASSERT_TRUE(shell.request_window_close("main").has_value());
  shell.wait_until_idle();
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(shell.has_window("main"));

  answer = CloseRequestAnswer::Allow;
  ASSERT_TRUE(shell.request_window_close("main").has_value());
  shell.wait_until_idle();
  EXPECT_EQ(asked, 2);
  EXPECT_FALSE(shell.has_window("main"));
  EXPECT_EQ(shell.window("main")->close_requests, 2u);
  EXPECT_EQ(shell.window("main")->destroy_requests, 0u);

  HeadlessShell destroyed(quiet_options(capture));
  destroyed.set_close_request_handler([&](std::string_view) {
    ADD_FAILURE() << "destruction raised a close request";
    return CloseRequestAnswer::Allow;
  });
  ASSERT_TRUE(destroyed.destroy_window("main").has_value());
  destroyed.wait_until_idle();
  EXPECT_EQ(destroyed.window("main")->close_requests, 0u);
}

TEST(HeadlessShell, DialogsTakeScriptedAnswersOffTheUserInterfaceThread) {
  Capture capture;
  HeadlessShellOptions options = quiet_options(capture);
  options.dialog_script = {DialogAnswer::yes()};
  HeadlessShell shell(std::move(options));
  shell.script_dialog_answers({DialogAnswer::custom("Close tamrel")});

  std::thread::id ui_thread;
  ASSERT_TRUE(shell.post_to_ui_thread([&] { ui_thread = std::this_thread::get_id(); }).has_value());
  shell.wait_until_idle();

  std::mutex mutex;
  std::vector<std::pair<std::string, std::thread::id>> answers;
  const auto remember = [&](DialogAnswer answer) {
    std::lock_guard lock(mutex);
    answers.emplace_back(answer.text(), std::this_thread::get_id());
  };
  shell.show_message_dialog({"Title", "Plain \"quoted\" message", MessageDialogKind::Info, std::nullopt}, remember);
  shell.show_message_dialog({"Study processing is still running", "Close anyway?", MessageDialogKind::Warning,
                             ConfirmationButtons{"Close tamrel", "Keep working"}},
                            remember);
  shell.show_message_dialog({"Failed", "Start-up failed.", MessageDialogKind::Error, std::nullopt}, remember);
  shell.wait_until_idle();

  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[0].first, "Yes");
  EXPECT_EQ(answers[1].first, "Close tamrel");
  EXPECT_EQ(answers[2].first, "Cancel");  // script used up: dismissed
  for (const auto& [text, thread] : answers) {
    EXPECT_NE(thread, ui_thread) << text;
    EXPECT_NE(thread, std::this_thread::get_id()) << text;
  }
  const std::vector<std::string> expected = {
      R"({"dialog":{"title":"Title","message":"Plain \"quoted\" message","kind":"info","buttons":["Ok"],"answer":"Yes"}})",
      R"({"dialog":{"title":"Study processing is still running","message":"Close anyway?","kind":"warning","buttons":["Close tamrel","Keep working"],"answer":"Close tamrel"}})",
      R"({"dialog":{"title":"Failed","message":"Start-up failed.","kind":"error","buttons":["Ok"],"answer":"Cancel"}})",
  };
  EXPECT_EQ(capture.lines, expected);

  // The awaitable form delivers the same answers.
  shell.script_dialog_answers({DialogAnswer::no()});
  EXPECT_EQ(ask_message_dialog(shell, {"T", "M", MessageDialogKind::Info, std::nullopt}).get(), DialogAnswer::no());
}

TEST(HeadlessShell, EventsGoBothWays) {
  Capture capture;
  HeadlessShell recorded(quiet_options(capture));
  ASSERT_TRUE(recorded.emit_event("tamrel-lifecycle", R"({"phase":"starting"})").has_value());
  EXPECT_EQ(recorded.recorded_events(),
            (std::vector<RecordedEvent>{{"tamrel-lifecycle", R"({"phase":"starting"})"}}));

  std::vector<std::string> sunk;
  HeadlessShellOptions options = quiet_options(capture);
  options.event_sink = [&](std::string_view name, std::string_view payload) {
    sunk.push_back(std::string(name) + " " + std::string(payload));
  };
  HeadlessShell with_sink(std::move(options));
  ASSERT_TRUE(with_sink.emit_event("tamrel-operation-progress", "1").has_value());
  EXPECT_EQ(sunk, std::vector<std::string>{"tamrel-operation-progress 1"});
  EXPECT_TRUE(with_sink.recorded_events().empty());

  std::vector<std::string> heard;
  const FrontendListenerId id = with_sink.listen_frontend_event(
      "tamrel-library-upgrade-progress-request", [&](std::string_view payload) { heard.emplace_back(payload); });
  with_sink.listen_frontend_event("other", [&](std::string_view) { heard.emplace_back("wrong listener"); });
  with_sink.inject_frontend_event("tamrel-library-upgrade-progress-request", "null");
  with_sink.wait_until_idle();
  with_sink.unlisten_frontend_event(id);
  with_sink.inject_frontend_event("tamrel-library-upgrade-progress-request", "again");
  with_sink.wait_until_idle();
  EXPECT_EQ(heard, std::vector<std::string>{"null"});
}

TEST(HeadlessShell, DirectoriesTasksStateAndExit) {
  Capture capture;
  HeadlessShell shell(quiet_options(capture));
  EXPECT_EQ(shell.application_data_directory().value(), "/data/io.vantor.kelbrand.tamrel.dev");
  EXPECT_FALSE(shell.resource_directory().has_value());
  EXPECT_EQ(&shell.managed_state(), &shell.managed_state());

  std::vector<int> order;
  std::set<std::thread::id> threads;
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(shell.post_to_ui_thread([&, i] {
                       order.push_back(i);
                       threads.insert(std::this_thread::get_id());
                     })
                    .has_value());
  }
  shell.wait_until_idle();
  ASSERT_EQ(order.size(), 50u);
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
  EXPECT_EQ(threads.size(), 1u);

  EXPECT_FALSE(shell.recorded_exit_status().has_value());
  shell.exit_process(78);
  EXPECT_EQ(shell.recorded_exit_status(), 78);
  EXPECT_EQ(shell.open_url("https://example.org", std::nullopt).error().code, "shell_operation_unsupported");
}

}  // namespace
}  // namespace tamrel
