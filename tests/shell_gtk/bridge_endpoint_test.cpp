#include "shell_gtk/bridge_endpoint.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "base/json/json.h"

namespace tamrel {
namespace {

// Records what reached the handlers and every answer; shell operations run at once.
struct BridgeRig {
  std::vector<std::string> invoked;
  std::vector<std::string> operations;
  std::vector<std::string> answers;
  std::function<void(Invocation&)> command = [](Invocation& invocation) {
    invocation.responder.resolve_json(R"({"cmd":)" + json::write(json::Value(invocation.command)) + "}");
  };
  std::function<ShellOperationResult()> operation = [] { return json::Value(true); };

  BridgeEndpoint endpoint() {
    return BridgeEndpoint(BridgeEndpoint::Handlers{
        .invoke = [this](Invocation invocation) {
          invoked.push_back(invocation.command);
          command(invocation);
        },
        .call_shell_operation = [this](const ShellCaller& caller, std::string_view module, std::string_view op,
                                       const json::Value&) -> ShellOperationResult {
          operations.push_back(caller.window_label + ":" + std::string(module) + "." + std::string(op));
          return operation();
        },
        .run_shell_operation = [](std::function<void()> task) {
          task();
          return true;
        },
    });
  }

  void receive(std::optional<std::string_view> posted, ContentOrigin origin = ContentOrigin::local()) {
    endpoint().receive(ShellCaller{"main", "main", std::move(origin)}, posted,
                       [this](std::string answer) { answers.push_back(std::move(answer)); });
  }
};

std::string rejection(std::string_view text) { return "{\"err\":" + json::write(json::Value(text)) + "}"; }

TEST(ShellBridge, RefusesWhatIsNotABoundedEnvelopeBeforeAnythingRuns) {
  std::string deep(200, '[');
  deep += std::string(200, ']');
  const std::string lone_surrogate = R"({"kind":"invoke","cmd":"get_settings","args":{"x":"\ud800"}})";
  std::string oversized = R"({"kind":"invoke","cmd":"get_settings","args":")";
  oversized.append(kLargestBridgeMessageBytes, 'a');
  oversized += "\"}";
  struct Case {
    const char* name;
    std::optional<std::string> posted;
    std::optional<std::string> answer;  // none: a reader failure, whatever its text
  };
  const Case cases[] = {
      {"not a string", std::nullopt, rejection(bridge_rejections::not_a_string())},
      {"over 64 MiB", oversized, rejection(bridge_rejections::too_large())},
      {"not JSON", "{kind", std::nullopt},
      {"nested 200 deep", deep, std::nullopt},
      {"lone surrogate", lone_surrogate, std::nullopt},
      {"an array", "[1,2]", rejection(bridge_rejections::invalid_envelope("the message is not a JSON object"))},
      {"unknown kind", R"({"kind":"eval","cmd":"x"})",
       rejection(bridge_rejections::invalid_envelope("the kind \"eval\" is not known"))},
      {"command not a string", R"({"kind":"invoke","cmd":7})",
       rejection(bridge_rejections::invalid_envelope("the member \"cmd\" is missing or not a string"))},
      {"extra member", R"({"kind":"invoke","cmd":"get_settings","window":"other"})",
       rejection(bridge_rejections::invalid_envelope("the member \"window\" is not expected"))},
      {"shell without operation", R"({"kind":"shell","module":"window"})",
       rejection(bridge_rejections::invalid_envelope("the members \"module\" and \"operation\" must be strings"))},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    BridgeRig rig;
    rig.receive(each.posted);
    ASSERT_EQ(rig.answers.size(), 1U);
    if (each.answer) {
      EXPECT_EQ(rig.answers[0], *each.answer);
    } else {
      auto answer = json::parse(rig.answers[0]);
      ASSERT_TRUE(answer);
      ASSERT_TRUE(answer->as_object().find("err")->is_string());
      EXPECT_NE(answer->as_object().find("err")->as_string().find(" at line "), std::string::npos);
    }
    EXPECT_TRUE(rig.invoked.empty());
    EXPECT_TRUE(rig.operations.empty());
  }
}

TEST(ShellBridge, AnswersOnlyPagesOfTheApplication) {
  BridgeRig rig;
  rig.receive(R"({"kind":"invoke","cmd":"get_settings"})", ContentOrigin::remote("https://example.invalid/"));
  rig.receive(R"({"kind":"shell","module":"window","operation":"title"})",
              ContentOrigin::remote("https://example.invalid/"));
  EXPECT_EQ(rig.answers, (std::vector<std::string>(2, rejection(bridge_rejections::foreign_origin()))));
  EXPECT_TRUE(rig.invoked.empty());
  EXPECT_TRUE(rig.operations.empty());
}

TEST(ShellBridge, RoutesCommandsAndShellOperationsWithTheShellsCaller) {
  BridgeRig rig;
  rig.receive(R"({"kind":"invoke","cmd":"get_settings","args":{"libraryGeneration":0}})");
  rig.receive(R"({"kind":"shell","module":"window","operation":"inner_size","args":{}})");
  rig.operation = [] { return std::unexpected(std::string("Command window.set_title not allowed by ACL")); };
  rig.receive(R"({"kind":"shell","module":"window","operation":"set_title"})");
  EXPECT_EQ(rig.invoked, std::vector<std::string>{"get_settings"});
  EXPECT_EQ(rig.operations, (std::vector<std::string>{"main:window.inner_size", "main:window.set_title"}));
  EXPECT_EQ(rig.answers, (std::vector<std::string>{R"({"ok":{"cmd":"get_settings"}})", R"({"ok":true})",
                                                   rejection("Command window.set_title not allowed by ACL")}));
}

TEST(ShellBridge, AnswersExactlyOnceWhenACommandOrOperationThrows) {
  struct Case {
    const char* name;
    std::function<void(Invocation&)> command;
    std::string expected;
  };
  const std::string panicked = R"({"err":{"code":"native_command_panicked")";
  const Case cases[] = {
      {"throws before answering", [](Invocation&) { throw std::runtime_error("boom"); }, panicked},
      {"answers, then throws",
       [](Invocation& invocation) {
         invocation.responder.resolve_json("1");
         throw std::runtime_error("late");
       },
       R"({"ok":1})"},
      {"drops the call", [](Invocation& invocation) { Responder dropped = std::move(invocation.responder); },
       panicked},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    BridgeRig rig;
    rig.command = each.command;
    rig.receive(R"({"kind":"invoke","cmd":"get_settings"})");
    ASSERT_EQ(rig.answers.size(), 1U);
    EXPECT_EQ(rig.answers[0].substr(0, each.expected.size()), each.expected);
  }
  BridgeRig rig;
  rig.operation = []() -> ShellOperationResult { throw std::runtime_error("operation"); };
  rig.receive(R"({"kind":"shell","module":"path","operation":"join","args":{}})");
  ASSERT_EQ(rig.answers.size(), 1U);
  EXPECT_EQ(rig.answers[0].substr(0, panicked.size()), panicked);
}

}  // namespace
}  // namespace tamrel
