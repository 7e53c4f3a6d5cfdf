// Front-end access control: the resolved table, the access decision by window, web view and
// origin, the router's answers, and the opener's scope.
#include "startup/access_table.h"

#include <gtest/gtest.h>

#include <atomic>

#include "base/json/writer.h"
#include "startup/shell_operation_router.h"

namespace tamrel::access_control_tests {

const ShellCaller kMainLocal{"main", "main", ContentOrigin::local()};

// The suite is named after what it tests; the table type is tamrel::AccessTable.
class AccessTable : public ::testing::Test {
 protected:
  AccessTable() : table_(resolve_front_end_access_table()), router_(table_) {}

  // Registers a handler for every allowed operation that counts its calls.
  void register_every_handler() {
    for (const auto& [key, entries] : table_.allowed) {
      if (key.module == "tamrel-platform") continue;  // the platform plugin installs none
      router_.register_handler(key.module, key.operation, [this](const ShellOperationCall& call) {
        ++handled_;
        return ShellOperationResult(json::Value(std::string(call.module) + "." + std::string(call.operation)));
      });
    }
  }

  tamrel::AccessTable table_;
  ShellOperationRouter router_;
  std::atomic<int> handled_{0};
};

TEST_F(AccessTable, ResolvedTableHoldsTheCapabilityExactly) {
  const tamrel::AccessTable& table = table_;
  EXPECT_EQ(table.allowed.size(), 99u);
  EXPECT_TRUE(table.denied.empty());
  EXPECT_TRUE(table.operation_scopes.empty());

  const std::vector<std::pair<std::string, std::size_t>> expected_counts = {
      {"app", 8},  {"event", 4},   {"image", 5},  {"menu", 22},  {"path", 8},   {"resource", 1},
      {"tray", 12}, {"webview", 4}, {"window", 28}, {"dialog", 3}, {"opener", 2}, {"tamrel-platform", 2}};
  std::vector<std::pair<std::string, std::size_t>> counts;
  for (const ModuleOperations& module : front_end_module_operations()) {
    counts.emplace_back(std::string(module.module), module.allowed.size());
    for (std::string_view operation : module.allowed) {
      EXPECT_TRUE(table.allowed.contains(OperationKey{std::string(module.module), std::string(operation)}))
          << module.module << "." << operation;
    }
    for (std::string_view operation : module.refused) {
      EXPECT_FALSE(table.allowed.contains(OperationKey{std::string(module.module), std::string(operation)}))
          << module.module << "." << operation;
    }
  }
  EXPECT_EQ(counts, expected_counts);

  for (const auto& [key, entries] : table.allowed) {
    ASSERT_EQ(entries.size(), 1u) << key.module << "." << key.operation;
    const AccessEntry& entry = entries.front();
    EXPECT_EQ(entry.window_patterns, std::vector<std::string>{"main"});
    EXPECT_TRUE(entry.webview_patterns.empty());
    EXPECT_FALSE(entry.remote_url_pattern.has_value());
    EXPECT_FALSE(entry.scope_reference.has_value());
  }

  ASSERT_EQ(table.global_scopes.size(), 1u);
  const AccessScope& opener = table.global_scopes.at("opener");
  EXPECT_EQ(json::write(json::Value(json::Array(opener.allow.begin(), opener.allow.end()))),
            R"([{"url":"mailto:*"},{"url":"tel:*"},{"url":"http://*"},{"url":"https://*"}])");
  EXPECT_TRUE(opener.deny.empty());
}

TEST_F(AccessTable, ModulesListTheOperationsTheyDefine) {
  const std::vector<std::pair<std::string, std::size_t>> defined = {
      {"app", 15},  {"event", 4},    {"image", 5},  {"menu", 22},  {"path", 8},   {"resource", 1},
      {"tray", 12}, {"webview", 18}, {"window", 78}, {"dialog", 3}, {"opener", 3}, {"tamrel-platform", 2}};
  std::vector<std::pair<std::string, std::size_t>> listed;
  for (const ModuleOperations& module : front_end_module_operations()) {
    listed.emplace_back(std::string(module.module), module.allowed.size() + module.refused.size());
  }
  EXPECT_EQ(listed, defined);
}

TEST_F(AccessTable, ReadingOperationsFromTheMainWindowReachTheirHandlers) {
  register_every_handler();
  for (const auto& [module, operation] : std::vector<std::pair<std::string, std::string>>{
           {"app", "version"}, {"window", "inner_size"}, {"window", "available_monitors"}, {"window", "theme"},
           {"dialog", "message"}, {"path", "join"}, {"event", "emit"}, {"opener", "reveal_item"}}) {
    const ShellOperationResult result = router_.call_shell_operation(kMainLocal, module, operation, json::Value());
    ASSERT_TRUE(result.has_value()) << module << "." << operation << ": " << result.error();
    EXPECT_EQ(*result, json::Value(module + "." + operation));
  }
}

TEST_F(AccessTable, RefusedCallsAnswerTheInvokedNameAndNeverReachAHandler) {
  register_every_handler();
  // Handlers registered for refused operations must stay unreachable too.
  router_.register_handler("window", "set_title", [this](const ShellOperationCall&) {
    ++handled_;
    return ShellOperationResult(json::Value());
  });
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"window", "set_title"},      {"window", "set_size"}, {"window", "set_position"}, {"window", "minimize"},
      {"window", "maximize"},       {"window", "close"},    {"window", "start_dragging"}, {"window", "create"},
      {"webview", "create_window"}, {"app", "hide"},        {"opener", "open_path"},      {"fs", "read_file"},
      {"window", "nonexistent"},    {"", ""},               {"Window", "theme"},          {"window", "Theme"},
      {"app", "version "}};
  for (const auto& [module, operation] : refused) {
    const ShellOperationResult result = router_.call_shell_operation(kMainLocal, module, operation, json::Value());
    ASSERT_FALSE(result.has_value()) << module << "." << operation;
    EXPECT_EQ(result.error(), "Command " + module + "." + operation + " not allowed by ACL");
  }
  EXPECT_EQ(router_.call_shell_operation(kMainLocal, "window", "set_title", json::Value()).error(),
            "Command window.set_title not allowed by ACL");
  EXPECT_EQ(handled_, 0);
}

TEST_F(AccessTable, OnlyLocalContentOfTheMainWindowIsAllowed) {
  register_every_handler();
  const ShellCaller remote_in_main{"main", "main", ContentOrigin::remote("https://example.org/")};
  const ShellCaller other_window{"other", "main", ContentOrigin::local()};
  const ShellCaller other_window_other_view{"other", "other", ContentOrigin::local()};
  const ShellCaller other_view_in_main{"main", "other", ContentOrigin::local()};
  for (const auto& [key, entries] : table_.allowed) {
    for (const ShellCaller* caller : {&remote_in_main, &other_window, &other_window_other_view}) {
      const ShellOperationResult result = router_.call_shell_operation(*caller, key.module, key.operation, json::Value());
      ASSERT_FALSE(result.has_value()) << caller->window_label << " " << key.module << "." << key.operation;
      EXPECT_EQ(result.error(), "Command " + key.module + "." + key.operation + " not allowed by ACL");
    }
    EXPECT_TRUE(decide_access(table_, other_view_in_main, key.module, key.operation).has_value())
        << key.module << "." << key.operation;
  }
  EXPECT_EQ(handled_, 0);
}

TEST_F(AccessTable, AllowedOperationsWithoutAHandlerAreNotFound) {
  for (const auto& [module, operation] :
       std::vector<std::pair<std::string, std::string>>{{"tamrel-platform", "register_listener"},
                                                        {"tamrel-platform", "remove_listener"},
                                                        {"path", "join"}}) {
    const ShellOperationResult result = router_.call_shell_operation(kMainLocal, module, operation, json::Value());
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), "Command " + operation + " not found");
  }
  EXPECT_EQ(router_.call_shell_operation(kMainLocal, "tamrel-platform", "register_listener", json::Value()).error(),
            "Command register_listener not found");
}

TEST_F(AccessTable, ChannelDeliveryIsExemptFromTheCheck) {
  router_.register_handler(std::string(kChannelDeliveryModule), std::string(kChannelDeliveryOperation),
                           [this](const ShellOperationCall& call) {
                             ++handled_;
                             EXPECT_EQ(call.grant.global_scope, nullptr);
                             return ShellOperationResult(json::Value(true));
                           });
  const ShellCaller elsewhere{"other", "other", ContentOrigin::remote("https://example.org/")};
  EXPECT_TRUE(router_.call_shell_operation(elsewhere, kChannelDeliveryModule, kChannelDeliveryOperation, json::Value())
                  .has_value());
  EXPECT_EQ(handled_, 1);
}

TEST_F(AccessTable, OpenerOpensOnlyMailTelephoneAndWebLinks) {
  std::vector<std::string> opened;
  router_.register_handler("opener", "open_url", [&](const ShellOperationCall& call) {
    EXPECT_NE(call.grant.global_scope, nullptr);
    opened.push_back(call.args.find("url")->as_string());
    return ShellOperationResult(json::Value());
  });
  const auto open = [&](std::string_view url, std::optional<std::string_view> program = std::nullopt) {
    json::Object args{{"url", url}};
    if (program) args.insert_or_assign("with", *program);
    return router_.call_shell_operation(kMainLocal, "opener", "open_url", json::Value(std::move(args)));
  };
  for (const char* url : {"https://example.org/a", "mailto:a@example.org", "http://localhost/x", "tel:+4930123"}) {
    EXPECT_TRUE(open(url).has_value()) << url;
    EXPECT_TRUE(opener_allows(table_, url)) << url;
  }
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "data:text/html,x", "ftp://example.org", "",
                          "ftp:", "https", "xhttps://example.org", " https://example.org"}) {
    const ShellOperationResult result = open(url);
    ASSERT_FALSE(result.has_value()) << url;
    EXPECT_EQ(result.error(), std::string("Not allowed to open url ") + url);
    EXPECT_FALSE(opener_allows(table_, url)) << url;
  }
  EXPECT_EQ(open("file:///etc/passwd", "firefox").error(), "Not allowed to open url file:///etc/passwd with firefox");
  EXPECT_FALSE(open("ftp://example.org", "firefox").has_value());
  // Arguments the opener cannot read never reach it either.
  EXPECT_FALSE(router_.call_shell_operation(kMainLocal, "opener", "open_url", json::Value()).has_value());
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/a", "mailto:a@example.org", "http://localhost/x",
                                              "tel:+4930123"}));
}

TEST_F(AccessTable, GlobPatternsMatchWholeLabels) {
  const struct {
    const char* pattern;
    const char* text;
    bool matches;
  } cases[] = {
      {"main", "main", true},     {"main", "Main", false},      {"main", "main2", false},  {"main", "", false},
      {"ma*", "main", true},      {"*", "", true},              {"m?in", "main", true},    {"m?in", "min", false},
      {"a*b*c", "axxbyyc", true}, {"a*b*c", "axxbyy", false},   {"*c", "abcbc", true},     {"http://*", "http://a/b", true},
      {"http://*", "https://a", false}, {"**", "x", true},      {"", "", true},
  };
  for (const auto& c : cases) EXPECT_EQ(glob_matches(c.pattern, c.text), c.matches) << c.pattern << " ~ " << c.text;
}

}  // namespace tamrel::access_control_tests
