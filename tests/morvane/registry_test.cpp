// The extractor registry: slots, shadowing, re-registration, removal, name validation and the
// lookups with their wildcard fallback, on registries of the test's own.
#include <gtest/gtest.h>

#include "fake_plugins.h"
#include "morvane/plugins/registry/extractor_registry.h"
#include "test_support.h"

namespace morvane {
namespace {

using testing::CallLog;
using testing::FakeExtractor;

std::shared_ptr<FakeExtractor> fake(std::string name, std::vector<std::string> mime_types,
                                    std::int32_t priority,
                                    std::shared_ptr<CallLog> log = std::make_shared<CallLog>()) {
  return std::make_shared<FakeExtractor>(std::move(name), std::move(mime_types), priority,
                                         std::move(log));
}

std::vector<std::string> names_of(const std::vector<RegisteredExtractor>& entries) {
  std::vector<std::string> names;
  for (const auto& entry : entries) names.emplace_back(entry.name());
  return names;
}

class MorvaneRegistry : public testing::WithRecordedEvents {
 protected:
  void add(const std::shared_ptr<FakeExtractor>& extractor) {
    ASSERT_TRUE(register_extractor(registry_, registered_extractor(extractor)));
  }

  ExtractorRegistry registry_;
};

TEST_F(MorvaneRegistry, TakingASlotShadowsTheOccupantAndReleasesItsSlot) {
  auto log = std::make_shared<CallLog>();
  add(fake("first-extractor", {"text/plain"}, 50, log));
  add(fake("keeper-extractor", {"text/plain", "text/markdown"}, 40, log));
  add(fake("second-extractor", {"text/plain"}, 50, log));
  add(fake("third-extractor", {"text/plain"}, 40, log));

  // "first" held only the taken slot and leaves the index; "keeper" keeps its Markdown slot.
  EXPECT_EQ(list_extractor_names(registry_),
            (std::vector<std::string>{"keeper-extractor", "second-extractor", "third-extractor"}));
  EXPECT_EQ(registry_.by_name.at("keeper-extractor"),
            (std::vector<ExtractorSlot>{{"text/markdown", 40}}));
  const auto warnings = sink_->with_message(
      "Document extractor 'second-extractor' claims MIME type 'text/plain' at priority 50, the same "
      "(MIME type, priority) slot already held by extractor 'first-extractor'. Only one extractor "
      "can occupy a given slot; 'second-extractor' now shadows 'first-extractor' for this MIME "
      "type. Register at a distinct priority to keep both reachable.");
  ASSERT_EQ(warnings.size(), 1U);
  EXPECT_EQ(warnings[0].level, log::Level::Warn);
  EXPECT_EQ(warnings[0].target, "morvane::plugins::registry::extractor");
  // A displaced extractor is only released, never shut down.
  for (const auto& entry : log->entries()) EXPECT_FALSE(entry.ends_with(":shutdown")) << entry;
  EXPECT_EQ(get_extractor(registry_, "text/plain")->name(), "second-extractor");
}

TEST_F(MorvaneRegistry, RegisteringANameAgainInitialisesTheNewInstanceBeforeShuttingTheOldOne) {
  auto log = std::make_shared<CallLog>();
  auto old_instance = fake("my-extractor", {"text/plain"}, 50, log);
  add(old_instance);
  auto new_instance = fake("my-extractor", {"text/markdown"}, 60, log);
  add(new_instance);

  EXPECT_EQ(log->entries(), (std::vector<std::string>{"my-extractor:initialize",
                                                      "my-extractor:initialize",
                                                      "my-extractor:shutdown"}));
  EXPECT_FALSE(registry_.by_mime.contains("text/plain"));
  EXPECT_EQ(registry_.by_name.at("my-extractor"),
            (std::vector<ExtractorSlot>{{"text/markdown", 60}}));
  EXPECT_EQ(sink_->with_message("Document extractor 'my-extractor' is already registered. "
                                "Removing old instance and registering new one.")
                .size(),
            1U);
}

TEST_F(MorvaneRegistry, AFailedInitialiseLeavesTheOldInstanceRegisteredAndRunning) {
  auto log = std::make_shared<CallLog>();
  auto running = fake("my-extractor", {"text/plain"}, 50, log);
  add(running);
  auto broken = fake("my-extractor", {"text/plain"}, 50, log);
  broken->initialize_result = std::unexpected(ExtractionError::plugin("no model", "my-extractor"));

  const auto registered = register_extractor(registry_, registered_extractor(broken));
  ASSERT_FALSE(registered);
  EXPECT_EQ(registered.error().kind(), ExtractionError::Kind::PluginError);
  EXPECT_EQ(log->entries(),
            (std::vector<std::string>{"my-extractor:initialize", "my-extractor:initialize"}));
  EXPECT_EQ(get_extractor(registry_, "text/plain")->input_view().get(),
            static_cast<InputExtractor*>(running.get()));
  EXPECT_EQ(sink_->with_message("Failed to initialize document extractor 'my-extractor': Plugin "
                                "error in 'my-extractor': no model. Extraction for MIME types "
                                "[\"text/plain\"] will be unavailable.")
                .size(),
            1U);
}

TEST_F(MorvaneRegistry, AnOldInstanceThatFailsToShutDownAbortsAndTheNewOneIsShutDownToo) {
  auto log = std::make_shared<CallLog>();
  auto old_instance = fake("my-extractor", {"text/plain"}, 50, log);
  old_instance->shutdown_result = std::unexpected(ExtractionError::other("stuck"));
  add(old_instance);

  const auto registered =
      register_extractor(registry_, registered_extractor(fake("my-extractor", {"text/x"}, 50, log)));
  ASSERT_FALSE(registered);
  EXPECT_EQ(registered.error().to_string(), "stuck");
  EXPECT_EQ(log->entries(),
            (std::vector<std::string>{"my-extractor:initialize", "my-extractor:initialize",
                                      "my-extractor:shutdown", "my-extractor:shutdown"}));
  EXPECT_TRUE(registry_.by_name.empty());
  EXPECT_TRUE(registry_.by_mime.empty());
}

TEST_F(MorvaneRegistry, NamesAreRefusedOnlyWhenEmptyOrHoldingWhiteSpace) {
  struct Case {
    std::string name;
    std::optional<std::string> message;  // nothing: accepted
  };
  const std::vector<Case> cases = {
      {"", "Plugin name cannot be empty"},
      {"my extractor", "Plugin name 'my extractor' cannot contain whitespace"},
      {"tab\there", "Plugin name 'tab\there' cannot contain whitespace"},
      {"no\u00A0break", "Plugin name 'no\u00A0break' cannot contain whitespace"},
      {"ideographic\u3000space", "Plugin name 'ideographic\u3000space' cannot contain whitespace"},
      {"next\u0085line", "Plugin name 'next\u0085line' cannot contain whitespace"},
      {"my.extractor", std::nullopt},
      {"my/extractor", std::nullopt},
      {"расширение", std::nullopt},
      {"zero\u200Bwidth", std::nullopt},  // U+200B is not White_Space
  };
  for (const auto& c : cases) {
    const auto valid = validate_plugin_name(c.name);
    if (!c.message) {
      EXPECT_TRUE(valid) << c.name;
      continue;
    }
    ASSERT_FALSE(valid) << c.name;
    EXPECT_EQ(valid.error().kind(), ExtractionError::Kind::Validation);
    EXPECT_EQ(valid.error().message(), *c.message);
  }

  auto log = std::make_shared<CallLog>();
  const auto refused =
      register_extractor(registry_, registered_extractor(fake("my extractor", {"text/plain"}, 1, log)));
  ASSERT_FALSE(refused);
  EXPECT_TRUE(log->entries().empty()) << "a refused name is never initialised";
  EXPECT_EQ(sink_->with_message("Failed to validate document extractor name 'my extractor': "
                                "Validation error: Plugin name 'my extractor' cannot contain "
                                "whitespace. Registration aborted. Plugin names must be non-empty "
                                "and contain only alphanumeric characters, hyphens, and "
                                "underscores.")
                .size(),
            1U);
}

TEST_F(MorvaneRegistry, LookupsPreferTheExactTypeAndFallBackToMatchingWildcards) {
  add(fake("png-low", {"image/png"}, 10));
  add(fake("image-high", {"image/*"}, 90));
  add(fake("image-mid", {"image/*"}, 40));
  add(fake("a-pattern", {"a/*"}, 5));
  add(fake("ab-pattern", {"a/b/*"}, 5));

  struct Case {
    std::string mime_type;
    std::optional<std::string> best;  // nothing: UnsupportedFormat
  };
  const std::vector<Case> cases = {
      {"image/png", "png-low"},    // the exact key wins whatever the priorities
      {"image/gif", "image-high"},
      {"image/", "image-high"},    // the empty subtype still matches the pattern
      {"imagex/png", std::nullopt},
      {"a/b/c", "a-pattern"},      // equal priorities: the smaller pattern key
      {"text/plain", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto best = get_extractor(registry_, c.mime_type);
    if (!c.best) {
      ASSERT_FALSE(best) << c.mime_type;
      EXPECT_EQ(best.error().to_string(), "Unsupported format: " + c.mime_type);
      continue;
    }
    ASSERT_TRUE(best) << c.mime_type;
    EXPECT_EQ(best->name(), *c.best) << c.mime_type;
  }

  EXPECT_EQ(names_of(lookup_extractors_for_mime(registry_, "x.gif", "image/gif")),
            (std::vector<std::string>{"image-high", "image-mid"}));
  EXPECT_EQ(names_of(lookup_extractors_for_mime(registry_, "x", "a/b/c")),
            (std::vector<std::string>{"a-pattern", "ab-pattern"}));
  EXPECT_TRUE(lookup_extractors_for_mime(registry_, "x", "text/plain").empty());
}

TEST_F(MorvaneRegistry, AnExactEntryThatDeclinesFallsBackToThePatterns) {
  auto declining = fake("png-decline", {"image/png"}, 10);
  declining->handles = false;
  add(declining);
  EXPECT_TRUE(lookup_extractors_for_mime(registry_, "x.png", "image/png").empty());
  add(fake("image-any", {"image/*"}, 1));
  EXPECT_EQ(names_of(lookup_extractors_for_mime(registry_, "x.png", "image/png")),
            (std::vector<std::string>{"image-any"}));
  // get_extractor does not ask can_handle.
  EXPECT_EQ(get_extractor(registry_, "image/png")->name(), "png-decline");
}

TEST_F(MorvaneRegistry, RemovalShutsDownOnlyWhatHeldASlot) {
  auto log = std::make_shared<CallLog>();
  add(fake("plain-extractor", {"text/plain", "text/x-plain"}, 50, log));
  add(fake("empty-extractor", {}, 50, log));
  EXPECT_EQ(list_extractor_names(registry_),
            (std::vector<std::string>{"empty-extractor", "plain-extractor"}));

  EXPECT_TRUE(remove_extractor(registry_, "never-registered"));
  EXPECT_TRUE(remove_extractor(registry_, "empty-extractor"));
  EXPECT_TRUE(remove_extractor(registry_, "plain-extractor"));
  EXPECT_TRUE(registry_.by_mime.empty()) << "no MIME key is left with an empty map";
  EXPECT_TRUE(registry_.by_name.empty());
  EXPECT_EQ(log->entries(),
            (std::vector<std::string>{"plain-extractor:initialize", "empty-extractor:initialize",
                                      "plain-extractor:shutdown"}));

  auto failing = fake("failing-extractor", {"text/plain"}, 50, log);
  failing->shutdown_result = std::unexpected(ExtractionError::other("busy"));
  add(failing);
  const auto removed = remove_extractor(registry_, "failing-extractor");
  ASSERT_FALSE(removed);
  EXPECT_EQ(removed.error().to_string(), "busy");
  EXPECT_TRUE(registry_.by_name.empty()) << "the extractor stays removed";
}

TEST_F(MorvaneRegistry, ReleasingASlotRemovesExactMatchesOnly) {
  const std::vector<ExtractorSlot> slots = {
      {"text/plain", 50}, {"text/markdown", 50}, {"text/plain", 60}};
  struct Case {
    std::string mime_type;
    std::int32_t priority;
    std::vector<ExtractorSlot> expected;
  };
  const std::vector<Case> cases = {
      {"text/plain", 50, {{"text/markdown", 50}, {"text/plain", 60}}},
      {"Text/Plain", 50, slots},
      {"text/plain", 70, slots},
  };
  for (const auto& c : cases) {
    auto changed = slots;
    release_extractor_slot(changed, c.mime_type, c.priority);
    EXPECT_EQ(changed, c.expected) << c.mime_type << " " << c.priority;
  }
}

// An extractor that exists only as an input extractor, producing finished results.
class InputOnlyExtractor final : public InputExtractor {
 public:
  std::string_view name() const override { return "input-only"; }
  std::string version() const override { return "1"; }
  Result<void> initialize() override { return {}; }
  Result<void> shutdown() override { return {}; }
  std::string_view description() const override { return ""; }
  std::string_view author() const override { return ""; }
  MimeTypeList supported_mime_types() const override { return kTypes; }
  std::int32_t priority() const override { return 1; }
  bool can_handle(const std::filesystem::path&, std::string_view) const override { return true; }
  Result<ExtractedDocument> extract(DocumentExtractorInput input,
                                    const ExtractionConfig&) const override {
    ExtractedDocument result;
    result.content = "finished text";
    result.mime_type = input.mime_type.value_or("?");
    result.tables.push_back(Table{{{"a", "b"}}, "| a | b |", 1, std::nullopt, std::nullopt,
                                  std::nullopt});
    result.images = std::vector<ExtractedImage>(1);
    result.metadata.title = "Seen " + std::to_string(input.bytes ? input.bytes->size() : 0);
    result.processing_warnings.push_back(ProcessingWarning{"plugin", "note"});
    result.elements = std::vector<Element>{};
    return result;
  }

 private:
  static constexpr std::array<std::string_view, 1> kTypes = {"application/x-input-only"};
};

TEST_F(MorvaneRegistry, AnInputOnlyPluginIsDrivenThroughTheAdapter) {
  const RegisteredExtractor entry(std::make_shared<InputOnlyExtractor>(), nullptr);
  const std::vector<std::uint8_t> bytes = {'x', 'y', 'z'};
  const auto document = entry.extract_bytes(bytes, "application/x-input-only", ExtractionConfig{});
  ASSERT_TRUE(document);
  EXPECT_TRUE(document->elements.empty());
  EXPECT_EQ(document->pre_rendered_content, "finished text");
  EXPECT_EQ(document->source_format, "application/x-input-only");
  EXPECT_EQ(document->mime_type, "application/x-input-only");
  ASSERT_EQ(document->tables.size(), 1U);
  EXPECT_EQ(document->tables[0].cells, (TableRows{{"a", "b"}}));
  EXPECT_EQ(document->images.size(), 1U);
  EXPECT_EQ(document->metadata.title, "Seen 3");
  EXPECT_EQ(document->processing_warnings,
            (std::vector<ProcessingWarning>{{"plugin", "note"}}));
}

}  // namespace
}  // namespace morvane
