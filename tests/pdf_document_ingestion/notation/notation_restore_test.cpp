#include "pdf_document_ingestion/notation/notation_restore.h"

#include <gtest/gtest.h>

#include "tests/logging/support/diagnostic_log_capture.h"
#include "tests/pdf_render_backend/renderer_test_support.h"

namespace tamrel::pdf {
namespace {

using tamrel::testing::renderer_fixtures;
using tamrel::testing::test_render_runtime;

TEST(NotationRestore, MapsApplyToWholeWordsLongestFirst) {
  const PageNotationMap map = {{"x2", "x\u00b2"}, {"y2", "y\u00b2"}, {"a2", "a\u00b2"}, {"a2b", "a\u00b2b!"},
                               {"H2O", "H\u2082O"}};
  struct Case {
    std::string text;
    std::string expected;
    std::size_t count;
  };
  const std::vector<Case> cases = {
      {"x2 + y2", "x\u00b2 + y\u00b2", 2},
      {"ba2 a2b a2", "ba2 a\u00b2b! a\u00b2", 2},  // not inside ba2; the longer a2b wins over a2
      {"a2c (a2) \u00e9a2 a2\u00e9", "a2c (a\u00b2) \u00e9a2 a2\u00e9", 1},
      {"H2O=H2O", "H\u2082O=H\u2082O", 2},
      {"", "", 0},
  };
  for (const Case& c : cases) {
    const auto [text, count] = apply_notation_map(c.text, map);
    EXPECT_EQ(text, c.expected) << c.text;
    EXPECT_EQ(count, c.count) << c.text;
  }
}

TEST(NotationRestore, RestoresPageTextsBlocksAndChunksFromTheRenderer) {
  PdfExtractionState state;
  state.page_texts = {{"x2 + y2 and water H2O", 1}};
  PdfBlock block;
  block.page_number = 1;
  block.text = "x2 + y2";
  state.blocks = {block};
  PdfSemanticChunk verbatim;
  verbatim.page_numbers = {1};
  verbatim.text = "water H2O";
  verbatim.content = "Heading\nwater H2O";
  // Not verbatim in the page (its spacing differs): rebuilt from the rewritten page by alignment.
  PdfSemanticChunk respaced;
  respaced.page_numbers = {1};
  respaced.text = "x2 +  y2 and\nwater H2O";
  respaced.content = "Formula: x2 +  y2 and\nwater H2O";
  state.chunks = {verbatim, respaced};
  tamrel::testing::DiagnosticLogCapture log;
  restore_document_notation(test_render_runtime(), "doc", renderer_fixtures() / "notation.pdf", state);
  EXPECT_EQ(state.page_texts[0].text, "x\u00b2 + y\u00b2 and water H\u2082O");
  EXPECT_EQ(state.blocks[0].text, "x\u00b2 + y\u00b2");
  EXPECT_EQ(state.chunks[0].text, "water H\u2082O");
  EXPECT_EQ(state.chunks[0].content, "Heading\nwater H\u2082O");
  EXPECT_EQ(state.chunks[1].text, "x\u00b2 + y\u00b2 and water H\u2082O");
  EXPECT_EQ(state.chunks[1].content, "Formula: x\u00b2 + y\u00b2 and water H\u2082O");
  const auto restored = log.events("document_notation_restored");
  ASSERT_EQ(restored.size(), 1u);
  EXPECT_EQ(restored[0].find("message")->as_string(), "document=doc pages=1 words=3 chunks_rebuilt=1");
}

TEST(NotationRestore, NothingChangesWhenTheRendererCannotHelp) {
  PdfExtractionState state;
  state.page_texts = {{"x2 + y2", 1}};
  const auto original = state.page_texts;
  {
    tamrel::testing::DiagnosticLogCapture log;
    restore_document_notation(test_render_runtime(), "doc", renderer_fixtures() / "no-such.pdf", state);
    EXPECT_EQ(log.events("document_notation_unavailable").size(), 1u);
  }
  {
    tamrel::testing::DiagnosticLogCapture log;
    restore_document_notation(test_render_runtime(), "doc", renderer_fixtures() / "letter3.pdf", state);
    EXPECT_TRUE(log.events("document_notation_restored").empty());
  }
  EXPECT_EQ(state.page_texts, original);
}

}  // namespace
}  // namespace tamrel::pdf
