#include "pdf_document_ingestion/renderer_text_rescue.h"

#include <gtest/gtest.h>

#include "pdf_backend/parser/pdf_parser.h"
#include "tests/logging/support/diagnostic_log_capture.h"
#include "tests/pdf_render_backend/renderer_test_support.h"

namespace tamrel::pdf {
namespace {

using tamrel::testing::renderer_fixtures;
using tamrel::testing::test_render_runtime;

const std::string kSound = "This page holds a sound sentence of ordinary words for the reader.";

TEST(RendererTextRescue, AnUnmappedPageIsReplacedByTheRendererText) {
  const auto pdf = renderer_fixtures() / "unmapped_glyphs.pdf";
  auto document = PdfParser().open(pdf);
  ASSERT_TRUE(document.has_value());
  auto native = document->page_text(0);
  ASSERT_TRUE(native.has_value());
  PdfExtractionState state;
  state.page_count = 1;
  state.page_texts = {{native->text, 1}};
  const PageRecoveryPlan plan = plan_page_recovery(state, {});
  ASSERT_EQ(plan.items.size(), 1u);
  ASSERT_TRUE(plan.items[0].required);

  tamrel::testing::DiagnosticLogCapture log;
  const PageRecoveryPlan rest = rescue_page_text_with_pdfium(test_render_runtime(), "doc", pdf, state, plan, {});
  EXPECT_TRUE(rest.items.empty());
  EXPECT_EQ(rest.semantic_fallback_pages, (std::vector<std::uint64_t>{1}));
  EXPECT_EQ(state.page_texts[0].text, "The quick brown fox jumps over the lazy dog");
  const auto rescued = log.events("document_pdfium_native_text_rescued");
  ASSERT_EQ(rescued.size(), 1u);
  EXPECT_EQ(rescued[0].find("message")->as_string(), "document=doc page=1");
}

TEST(RendererTextRescue, PagesTheRendererCannotHelpStayInThePlan) {
  const auto letter = renderer_fixtures() / "letter3.pdf";
  struct Case {
    const char* name;
    std::filesystem::path pdf;
    PageRecoveryPlan plan;
    std::size_t unavailable_events;
  };
  const PageRecoveryPlan one_item{{{{"native_text_empty"}, 2, false}}, {}};
  const std::vector<Case> cases = {
      {"no items: no renderer call", renderer_fixtures() / "no-such.pdf", PageRecoveryPlan{{}, {5}}, 0},
      {"unreadable file", renderer_fixtures() / "no-such.pdf", one_item, 1},
      {"page outside the document", letter, PageRecoveryPlan{{{{"native_text_empty"}, 9, false}}, {}}, 1},
      {"renderer text is blank", renderer_fixtures() / "objects.pdf", PageRecoveryPlan{{{{"native_text_empty"}, 1, true}}, {}}, 0},
  };
  for (const Case& c : cases) {
    tamrel::testing::DiagnosticLogCapture log;
    PdfExtractionState state;
    state.page_texts = {{"native", 1}, {"", 2}, {"", 9}};
    const PdfExtractionState original = state;
    EXPECT_EQ(rescue_page_text_with_pdfium(test_render_runtime(), "doc", c.pdf, state, c.plan, {}), c.plan) << c.name;
    EXPECT_EQ(state.page_texts, original.page_texts) << c.name;
    EXPECT_EQ(log.events("document_pdfium_native_text_rescue_unavailable").size(), c.unavailable_events) << c.name;
    EXPECT_TRUE(log.events("document_pdfium_native_text_rescued").empty()) << c.name;
  }
}

TEST(RendererTextRescue, RescuedPagesLeaveTheRebuiltPlanAndJoinItsFallbackPages) {
  // Page 2 of letter3 has sound renderer text; pages 1 and 3 have native text of their own.
  PdfExtractionState state;
  state.page_count = 3;
  state.page_texts = {{kSound, 1}, {"", 2}, {kSound, 3}};
  state.failed_pages = {2, 2};
  const PageRecoveryPlan plan = plan_page_recovery(state, {});
  ASSERT_EQ(plan.items.size(), 1u);
  const PageRecoveryPlan rest =
      rescue_page_text_with_pdfium(test_render_runtime(), "doc", renderer_fixtures() / "letter3.pdf", state, plan,
                                   [](std::span<const PdfSemanticChunk>) { return std::set<std::uint64_t>{3}; });
  EXPECT_TRUE(rest.items.empty());
  EXPECT_EQ(rest.semantic_fallback_pages, (std::vector<std::uint64_t>{2, 3}));
  EXPECT_TRUE(state.failed_pages.empty());
  EXPECT_NE(state.page_texts[1].text.find("Page 2 of the letter fixture"), std::string::npos);
}

}  // namespace
}  // namespace tamrel::pdf
