#include "shell_gtk/run_application.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>

namespace tamrel {
namespace {

// An environment whose diagnostics calls say on standard error that they ran, and whose context
// is the real one; each test replaces the part whose failure it checks.
// The program as main() runs it: an exception escaping it ends the process through the
// terminate handler, as it would outside a test.
void run_as_program(const RunApplicationEnvironment& environment) noexcept { run_application(environment); }

RunApplicationEnvironment noted_environment() {
  RunApplicationEnvironment environment = default_run_application_environment();
  environment.flush_diagnostics = [](std::chrono::nanoseconds limit) {
    std::fprintf(stderr, "flushed for %lld ns\n", static_cast<long long>(limit.count()));
    return true;
  };
  environment.stop_diagnostics_writer = [] { std::fprintf(stderr, "writer asked to stop\n"); };
  return environment;
}

ShellPlugin failing_plugin(std::string name) {
  return ShellPlugin{std::move(name), [](ShellPluginHost&) -> Result<void> {
                       return std::unexpected(CommandError("plugin_failed", "the plugin could not start"));
                     }};
}

TEST(RunApplication, AContextThatFailsEndsTheProcessWith101AndOneLine) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  RunApplicationEnvironment throwing = noted_environment();
  throwing.build_context = []() -> Result<std::shared_ptr<const ApplicationContext>> {
    throw std::runtime_error("the asset table is damaged");
  };
  EXPECT_EXIT(run_as_program(throwing), testing::ExitedWithCode(101),
              "^tamrel: the generated application context failed during creation: the asset table is damaged\n$");

  RunApplicationEnvironment refusing = noted_environment();
  refusing.build_context = []() -> Result<std::shared_ptr<const ApplicationContext>> {
    return std::unexpected(CommandError("context_failed", "the version does not parse"));
  };
  EXPECT_EXIT(run_as_program(refusing), testing::ExitedWithCode(101),
              "generated application context failed during creation: the version does not parse");
}

TEST(RunApplication, ARefusedContextThreadStopsThroughThePanicPath) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  RunApplicationEnvironment environment = noted_environment();
  bool built = false;
  environment.run_context_thread = [](std::size_t stack_bytes, std::function<void()>) {
    std::fprintf(stderr, "asked for a stack of %zu bytes\n", stack_bytes);
    return false;
  };
  environment.build_context = [&built]() -> Result<std::shared_ptr<const ApplicationContext>> {
    built = true;
    return std::unexpected(CommandError("unreachable", "unreachable"));
  };
  EXPECT_DEATH(run_as_program(environment),
               "asked for a stack of 8388608 bytes\n.*unable to create thread with 8MiB stack");
  EXPECT_FALSE(built);
}

TEST(RunApplication, APluginThatFailsStopsTheBuildAfterFlushingAndStoppingTheLog) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  RunApplicationEnvironment environment = noted_environment();
  environment.plugins = [] {
    ShellPluginList plugins = default_shell_plugins();
    plugins.add(failing_plugin("dialog"));
    return plugins;
  };
  EXPECT_DEATH(run_as_program(environment),
               "flushed for 1000000000 ns\nwriter asked to stop\n.*error while running tamrel: plugin dialog failed "
               "to initialise: the plugin could not start");
}

TEST(RunApplication, PluginsKeepTheirOrderAndANameRegisteredAgainMovesToTheEnd) {
  EXPECT_EQ(default_shell_plugins().names(), (std::vector<std::string>{"tamrel-platform", "dialog", "opener"}));

  ShellPluginList plugins = default_shell_plugins();
  plugins.add(failing_plugin("tamrel-platform"));
  EXPECT_EQ(plugins.names(), (std::vector<std::string>{"dialog", "opener", "tamrel-platform"}));
}

TEST(RunApplication, ContextThreadsGetTheStackTheyAskFor) {
  std::size_t seen = 0;
  ASSERT_TRUE(run_on_sized_thread(kContextThreadStackBytes, [&] {
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_getattr_np(pthread_self(), &attributes), 0);
    ASSERT_EQ(pthread_attr_getstacksize(&attributes, &seen), 0);
    pthread_attr_destroy(&attributes);
  }));
  EXPECT_GE(seen, kContextThreadStackBytes);
}

}  // namespace
}  // namespace tamrel
