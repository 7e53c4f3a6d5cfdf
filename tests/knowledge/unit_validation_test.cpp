#include "knowledge/unit_validation.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/knowledge/knowledge_fixture.h"

namespace tamrel::knowledge {
namespace {

using testing::document_source;
using testing::grounded_unit;
using testing::text_evidence;

TEST(KnowledgeUnitValidation, TheFirstBrokenRuleAnswers) {
  const SourceRecord source = document_source("doc", "p1", "Water boils at 100 degrees at sea level.");
  const SourceRecord other = document_source("doc", "p2", "Ice melts at 0 degrees.");
  SourceRecord with_image = source;
  with_image.images.push_back(document_canonical::CardAssetImage{testing::hex_id("image")});
  SourceRecord conversation = source;
  conversation.kind = KnowledgeSourceKind::Conversation;
  const EvidenceReference own = text_evidence(source, 0, 5);
  const auto unit = [&](auto change) {
    KnowledgeUnitInput content = grounded_unit(source, {own});
    change(content);
    return content;
  };
  const auto size_message = [](const char* label) {
    return std::string("The ") + label + " is empty or exceeds its supported size.";
  };
  struct Case {
    const char* label;
    KnowledgeUnitInput content;
    const SourceRecord* source;
    std::string message;  // empty: valid
  };
  const Case cases[] = {
      {"a grounded unit", unit([](KnowledgeUnitInput&) {}), &source, ""},
      {"a title of 200 two-byte characters", unit([](KnowledgeUnitInput& c) {
         c.title.clear();
         for (int i = 0; i < 200; ++i) c.title += "\u00e9";
       }),
       &source, ""},
      {"a title of 201 characters", unit([](KnowledgeUnitInput& c) { c.title = std::string(201, 't'); }), &source,
       size_message("knowledge title")},
      {"a statement of spaces", unit([](KnowledgeUnitInput& c) { c.statement = "   "; }), &source,
       size_message("knowledge statement")},
      {"nine qualifications, one of them blank", unit([](KnowledgeUnitInput& c) {
         c.qualifications.assign(9, "q");
         c.qualifications[0] = " ";
       }),
       &source, "A knowledge unit has too many qualifications."},
      {"a blank qualification", unit([](KnowledgeUnitInput& c) { c.qualifications = {" "}; }), &source,
       size_message("knowledge qualification")},
      {"a conversation source", unit([](KnowledgeUnitInput&) {}), &conversation,
       "Conversation messages cannot become authoritative knowledge units."},
      {"an excerpt with a trailing space", unit([](KnowledgeUnitInput& c) { c.supporting_excerpt = "level. "; }),
       &source, "The knowledge excerpt does not occur in its source."},
      {"a blank excerpt from a text-only source", unit([](KnowledgeUnitInput& c) { c.supporting_excerpt = " "; }),
       &source, "Text-derived knowledge must include a supporting source excerpt."},
      {"no grounding and a blank excerpt from a source with an image", unit([](KnowledgeUnitInput& c) {
         c.grounding.reset();
         c.supporting_excerpt.clear();
       }),
       &with_image, ""},
      {"grounding version 1", unit([](KnowledgeUnitInput& c) { c.grounding->version = 1; }), &source,
       "The knowledge evidence set is empty or invalid."},
      {"no evidence", unit([](KnowledgeUnitInput& c) { c.grounding->evidence.clear(); }), &source,
       "The knowledge evidence set is empty or invalid."},
      {"nine references", unit([&](KnowledgeUnitInput& c) { c.grounding->evidence.assign(9, own); }), &source,
       "The knowledge evidence set is empty or invalid."},
      {"only references into other sources",
       unit([&](KnowledgeUnitInput& c) { c.grounding->evidence = {text_evidence(other, 0, 3)}; }), &source,
       "The knowledge evidence set is empty or invalid."},
      {"the same reference twice", unit([&](KnowledgeUnitInput& c) {
         c.grounding->evidence = {own, own};
       }),
       &source, "Knowledge evidence identities are invalid or repeated."},
      {"a reference of another authority class", unit([&](KnowledgeUnitInput& c) {
         c.grounding->evidence.push_back(
             text_evidence(document_source("notes", "n1", "Mine.", ContentOrigin::UserAuthored), 0, 4));
       }),
       &source, "A knowledge unit cannot mix source authority classes."},
      {"a reference into its own source that no longer matches",
       unit([&](KnowledgeUnitInput& c) { c.grounding->evidence[0].excerpt = "Wat"; }), &source,
       "The selected text evidence is not an exact native source span."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto valid = validate_knowledge_unit(c.content, *c.source);
    if (c.message.empty()) {
      EXPECT_TRUE(valid.has_value()) << valid.error().message;
    } else {
      ASSERT_FALSE(valid.has_value());
      EXPECT_EQ(valid.error(), CommandError("invalid_semantic_content", c.message));
    }
  }
}

}  // namespace
}  // namespace tamrel::knowledge
