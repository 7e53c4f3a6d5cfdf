#include <gtest/gtest.h>

#include "morvane/core/log/log.h"
#include "test_support.h"

namespace morvane::log {
namespace {

TEST(MorvaneLog, SinkReceivesEventsUpToItsLevelOnly) {
  auto sink = std::make_shared<testing::RecordingSink>();
  EXPECT_FALSE(enabled(Level::Error));
  emit(Level::Error, "morvane::test", "dropped without a sink");

  install_sink(sink, Level::Warn);
  EXPECT_TRUE(enabled(Level::Error));
  EXPECT_TRUE(enabled(Level::Warn));
  EXPECT_FALSE(enabled(Level::Debug));
  emit(Level::Debug, "morvane::test", "too detailed", {field("n", 1)});
  emit(Level::Warn, "morvane::test", "kept",
       {field("count", 3u), field("delta", -2), field("ratio", 0.5), field("flag", true),
        document_field("path", "/home/a.docx"), absent_field("guess")});

  install_sink(nullptr, Level::Trace);
  EXPECT_FALSE(enabled(Level::Error));
  emit(Level::Error, "morvane::test", "dropped after removal");

  const auto events = sink->events();
  ASSERT_EQ(events.size(), 1u);
  const auto& event = events[0];
  EXPECT_EQ(event.level, Level::Warn);
  EXPECT_EQ(event.target, "morvane::test");
  EXPECT_EQ(event.message, "kept");
  ASSERT_EQ(event.fields.size(), 6u);
  EXPECT_EQ(std::get<std::uint64_t>(event.fields[0].value), 3u);
  EXPECT_EQ(std::get<std::int64_t>(event.fields[1].value), -2);
  EXPECT_EQ(std::get<double>(event.fields[2].value), 0.5);
  EXPECT_EQ(std::get<bool>(event.fields[3].value), true);
  EXPECT_EQ(event.fields[4].text, "/home/a.docx");
  EXPECT_TRUE(event.fields[4].document_derived);
  EXPECT_FALSE(event.fields[0].document_derived);
  EXPECT_TRUE(std::holds_alternative<None>(event.fields[5].value));
  EXPECT_EQ(level_name(Level::Trace), "trace");
}

// A text field views the caller's string; a temporary string, whose view would dangle once the
// field outlives the statement, does not compile.
template <class T>
concept MakesField = requires(T&& value) { field("name", std::forward<T>(value)); };
static_assert(MakesField<std::string&>);
static_assert(MakesField<const std::string&>);
static_assert(MakesField<std::string_view>);
static_assert(!MakesField<std::string>);
static_assert(!MakesField<std::string&&>);

TEST(MorvaneLog, ATextFieldViewsTheCallersStringItself) {
  const std::string text = "kept in place";
  const Field kept = field("text", text);
  EXPECT_EQ(std::get<std::string_view>(kept.value).data(), text.data());
}

}  // namespace
}  // namespace morvane::log
