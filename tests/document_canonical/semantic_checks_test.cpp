// The window check and the semantic source record check.
#include "document_canonical/semantic_checks.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tamrel::document_canonical {
namespace {

const std::string id_a(32, 'a');
const std::string id_b = "0123456789ABCDEF0123456789abcdef";
const std::string hex_64(64, 'f');

SemanticSourceWindow window(std::uint64_t index, std::vector<std::int64_t> units) {
  SemanticSourceWindow w;
  w.window_index = index;
  w.first_chunk_index = 0;
  w.last_chunk_index = 0;
  w.token_estimate = 1;
  w.text = "<tamrel-partition>";
  w.page_start = units.empty() ? 1 : units.front();
  w.page_end = units.empty() ? 1 : units.back();
  w.source_locator = SourceLocator{SourceUnitKind::Page, std::move(units), "T", {}, std::nullopt};
  return w;
}

TEST(WindowChecks, FirstFailureWins) {
  const SourceUnitSummary document{9, SourceUnitKind::Page};
  EXPECT_TRUE(
      validate_semantic_source_windows(std::vector{window(0, {3, 4, 9}), window(1, {1})}, document).has_value());

  struct Case {
    std::string name;
    std::vector<SemanticSourceWindow> windows;
    SourceUnitSummary document;
    CommandError error;
  };
  std::vector<Case> cases;
  cases.push_back(
      {"no units",
       {window(0, {1})},
       {0, SourceUnitKind::Slide},
       {"document_has_no_source_units", "The document did not contain any slides that tamrel could process."}});
  cases.push_back({"no windows",
                   {},
                   document,
                   {"document_has_no_semantic_content",
                    "The document did not contain bounded semantic source windows for analysis."}});
  cases.push_back({"numbered 0, 2",
                   {window(0, {1}), window(2, {1})},
                   document,
                   {"invalid_document_window_identity",
                    "The semantic planner produced duplicate or non-contiguous source-window identities."}});
  auto backwards = window(0, {1});
  backwards.first_chunk_index = 4;
  backwards.last_chunk_index = 3;
  cases.push_back({"chunks 4 to 3",
                   {backwards},
                   document,
                   {"invalid_document_window_chunks", "A semantic source window has an invalid chunk range."}});
  auto negative = window(0, {1});
  negative.first_chunk_index = -1;
  cases.push_back({"chunk -1",
                   {negative},
                   document,
                   {"invalid_document_window_chunks", "A semantic source window has an invalid chunk range."}});
  auto no_tokens = window(0, {1});
  no_tokens.token_estimate = 0;
  cases.push_back({"no tokens",
                   {no_tokens},
                   document,
                   {"invalid_document_window_content", "A semantic source window has no bounded source content."}});
  auto blank = window(0, {1});
  blank.text = " \n\u3000";
  cases.push_back({"blank text",
                   {blank},
                   document,
                   {"invalid_document_window_content", "A semantic source window has no bounded source content."}});
  cases.push_back({"pages of a slide deck",
                   {window(0, {1})},
                   {9, SourceUnitKind::Slide},
                   {"invalid_document_source_locator",
                    "A semantic source window uses the wrong source-unit kind for this document."}});
  cases.push_back({"unit 10 of 9",
                   {window(0, {10})},
                   document,
                   {"invalid_document_source_locator", "A semantic source referenced a unit outside the document."}});
  auto shifted = window(0, {3, 4, 9});
  shifted.page_end = 4;
  cases.push_back({"range ends at 4",
                   {shifted},
                   document,
                   {"invalid_document_window_compatibility_range",
                    "A semantic source window's compatibility range diverged from its canonical source locator."}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = validate_semantic_source_windows(c.windows, c.document);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), c.error);
  }
  auto same = backwards;
  same.first_chunk_index = 4;
  same.last_chunk_index = 4;
  EXPECT_TRUE(validate_semantic_source_windows(std::vector{same}, document).has_value());
}

SourceRecord document_source() {
  SourceRecord source;
  source.id = id_a;
  source.kind = SourceRecordKind::Document;
  source.owner_id = id_b;
  source.document_id = id_b;
  source.segment_key = "chunk:0";
  source.owner_revision = "rev-1";
  source.content_hash = hex_64;
  source.title = "Cells";
  source.text = "Cells divide.";
  source.identity_version = 1;
  return source;
}

TEST(SourceEvidence, FirstFailureWins) {
  EXPECT_TRUE(validate_semantic_source_evidence(document_source()).has_value());
  const std::string semantic = "invalid_semantic_content";
  struct Case {
    std::string name;
    std::function<void(SourceRecord&)> change;
    CommandError error;
  };
  const std::vector<Case> cases = {
      {"version 4",
       [](SourceRecord& s) { s.identity_version = 4; },
       {semantic, "Unsupported canonical evidence identity version."}},
      {"version 0",
       [](SourceRecord& s) { s.identity_version = 0; },
       {semantic, "Unsupported canonical evidence identity version."}},
      {"version 2 of a card",
       [](SourceRecord& s) {
         s.kind = SourceRecordKind::Card;
         s.identity_version = 2;
       },
       {semantic, "Unsupported canonical evidence identity version."}},
      {"image evidence without locator",
       [](SourceRecord& s) {
         s.identity_version = 3;
         s.segment_key = "image:r1";
         s.owner_revision = std::string(64, 'a');
       },
       {semantic, "Image evidence requires a native region identity and pixel proof."}},
      {"image evidence of a page",
       [](SourceRecord& s) {
         s.identity_version = 3;
         s.segment_key = "image:r1";
         s.owner_revision = std::string(64, 'a');
         s.locator = SourceLocator{SourceUnitKind::Page, {1}, {}, {}, {}};
       },
       {semantic, "Image evidence requires a native region identity and pixel proof."}},
      {"id of 31",
       [](SourceRecord& s) { s.id.pop_back(); },
       {"invalid_identifier", "The semantic source identifier is invalid."}},
      {"owner not hex",
       [](SourceRecord& s) { s.owner_id[0] = 'g'; },
       {"invalid_identifier", "The semantic source owner identifier is invalid."}},
      {"note id short",
       [](SourceRecord& s) { s.note_id = "abc"; },
       {"invalid_identifier", "The semantic source association identifier is invalid."}},
      {"blank title",
       [](SourceRecord& s) { s.title = " "; },
       {semantic, "The source title is empty or exceeds its supported size."}},
      {"title of 501",
       [](SourceRecord& s) { s.title = std::string(501, 't'); },
       {semantic, "The source title is empty or exceeds its supported size."}},
      {"text of 8001",
       [](SourceRecord& s) { s.text = std::string(8001, 't'); },
       {semantic, "The source text is empty or exceeds its supported size."}},
      {"text not UTF-8",
       [](SourceRecord& s) { s.text = "\xC0\xAF"; },
       {semantic, "The source text is empty or exceeds its supported size."}},
      {"blank segment",
       [](SourceRecord& s) { s.segment_key = ""; },
       {semantic, "The source segment is empty or exceeds its supported size."}},
      {"revision of 161",
       [](SourceRecord& s) { s.owner_revision = std::string(161, 'r'); },
       {semantic, "The source revision is empty or exceeds its supported size."}},
      {"hash of 63",
       [](SourceRecord& s) { s.content_hash.pop_back(); },
       {semantic, "The semantic source fingerprint or image count is invalid."}},
      {"seven images",
       [](SourceRecord& s) { s.images.assign(7, CardAssetImage{std::string(32, 'c')}); },
       {semantic, "The semantic source fingerprint or image count is invalid."}},
      {"blank text without images",
       [](SourceRecord& s) { s.text = "\n"; },
       {semantic, "A semantic source must contain text or image evidence."}},
      {"document owned by another",
       [](SourceRecord& s) { s.document_id = std::string(32, 'd'); },
       {semantic, "The semantic source does not match its owning material."}},
      {"card without note",
       [](SourceRecord& s) {
         s.kind = SourceRecordKind::Card;
         s.card_id = s.owner_id;
       },
       {semantic, "The semantic source does not match its owning material."}},
      {"guide without document",
       [](SourceRecord& s) {
         s.kind = SourceRecordKind::Guide;
         s.guide_id = s.owner_id;
         s.document_id.reset();
       },
       {semantic, "The semantic source does not match its owning material."}},
      {"conversation without turn",
       [](SourceRecord& s) {
         s.kind = SourceRecordKind::Conversation;
         s.conversation_id = s.owner_id;
       },
       {semantic, "The semantic source does not match its owning material."}},
      {"card image not an identifier",
       [](SourceRecord& s) { s.images = {CardAssetImage{"img"}}; },
       {"invalid_identifier", "The image identifier is invalid."}},
      {"document image of a bad document",
       [](SourceRecord& s) {
         s.images = {DocumentAssetImage{"d", "a"}};
       },
       {"invalid_identifier", "The image document identifier is invalid."}},
      {"document image without asset",
       [](SourceRecord& s) {
         s.images = {DocumentAssetImage{id_a, " "}};
       },
       {semantic, "The source image ID is empty or exceeds its supported size."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SourceRecord source = document_source();
    c.change(source);
    const auto result = validate_semantic_source_evidence(source);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), c.error);
  }
}

TEST(SourceEvidence, AcceptedForms) {
  SourceRecord image = document_source();
  image.identity_version = 3;
  image.segment_key = "image:region-1";
  image.owner_revision = std::string(64, 'A');
  image.locator = SourceLocator{SourceUnitKind::Image, {1}, {}, {}, {}};
  image.text = "";
  image.images = {DocumentAssetImage{id_b, "region-1"}};
  EXPECT_TRUE(validate_semantic_source_evidence(image).has_value());

  SourceRecord card = document_source();
  card.kind = SourceRecordKind::Card;
  card.card_id = card.owner_id;
  card.note_id = id_a;
  card.document_id.reset();
  card.id = std::string(32, 'F');  // upper-case identifiers are accepted
  EXPECT_TRUE(validate_semantic_source_evidence(card).has_value());
}

}  // namespace
}  // namespace tamrel::document_canonical
