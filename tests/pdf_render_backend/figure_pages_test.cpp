#include "pdf_render_backend/figure_pages.h"

#include <gtest/gtest.h>

#include <cmath>

#include "renderer_test_support.h"

namespace tamrel {
namespace {

using testing::renderer_fixtures;
using testing::test_render_runtime;

TEST(FigurePages, TheSurveyKeepsClipsAndDropsObjectsByThePageEdges) {
  std::vector<FigurePageSurvey> surveys;
  auto pages = survey_pdf_figure_objects<FigurePageSurvey>(
      test_render_runtime(), renderer_fixtures() / "objects.pdf", surveys,
      [](const FigurePageSurvey& survey) {
        // Detection runs without the render lock.
        EXPECT_TRUE(test_render_runtime().binding->render_lock().try_lock());
        test_render_runtime().binding->render_lock().unlock();
        return survey;
      });
  ASSERT_TRUE(pages.has_value()) << pages.error().message;
  ASSERT_EQ(*pages, 1u);
  ASSERT_EQ(surveys.size(), 1u);
  const FigurePageSurvey& survey = surveys[0];
  EXPECT_EQ(survey.width, 612);
  EXPECT_EQ(survey.height, 792);
  const auto find = [&](FigureObjectKind kind, double x, double y) -> const FigurePageObject* {
    for (const auto& o : survey.objects) {
      if (o.kind == kind && std::abs(o.x - x) < 1.5 && std::abs(o.y - y) < 1.5) return &o;
    }
    return nullptr;
  };
  // The image reaches from (300, 300) to (1300, 1300) in page space: kept, clipped to the page.
  const FigurePageObject* image = find(FigureObjectKind::image, 300, 0);
  ASSERT_NE(image, nullptr);
  EXPECT_NEAR(image->width, 312, 0.1);
  EXPECT_NEAR(image->height, 492, 0.1);
  // Filled rectangles and the outline are axis-aligned paths; the curve is not.
  const FigurePageObject* filled = find(FigureObjectKind::path, 72, 792 - 650);
  ASSERT_NE(filled, nullptr);
  EXPECT_TRUE(filled->axis_aligned_path);
  const FigurePageObject* outline = find(FigureObjectKind::path, 72, 792 - 500);
  ASSERT_NE(outline, nullptr);
  EXPECT_TRUE(outline->axis_aligned_path);
  const FigurePageObject* curve = find(FigureObjectKind::path, 72, 792 - 350);
  ASSERT_NE(curve, nullptr);
  EXPECT_FALSE(curve->axis_aligned_path);
  // 37 points past the right edge is dropped; 36 points past is kept and clipped.
  EXPECT_EQ(find(FigureObjectKind::path, 600, 792 - 150), nullptr);
  const FigurePageObject* edge = find(FigureObjectKind::path, 560, 792 - 250);
  ASSERT_NE(edge, nullptr);
  EXPECT_NEAR(edge->width, 52, 0.1);
  // The form: its 1000-point box scaled by 0.1 at (400, 100).
  const FigurePageObject* form = find(FigureObjectKind::form, 400, 792 - 200);
  ASSERT_NE(form, nullptr);
  EXPECT_NEAR(form->width, 100, 0.1);
}

TEST(FigurePages, AxisAlignedPathsAreMovesAndStraightLines) {
  using P = PathSegmentPoint;
  constexpr int M = TAMREL_PDF_SEGMENT_MOVE, L = TAMREL_PDF_SEGMENT_LINE, B = TAMREL_PDF_SEGMENT_BEZIER;
  const std::vector<P> rectangle = {{M, 0, 0}, {L, 10, 0}, {L, 10, 10}, {L, 0, 10}, {L, 0, 0}};
  std::vector<P> long_path = {{M, 0, 0}};
  for (int i = 0; i < 24; ++i) long_path.push_back({L, static_cast<float>(i + 1), 0});
  const std::vector<std::pair<std::vector<P>, bool>> cases = {
      {rectangle, true},
      {{{M, 0, 0}}, true},
      {{{M, 0, 0}, {L, 10, 0.4F}, {M, 5, 5}, {L, 5.5F, 20}}, true},
      {{{M, 0, 0}, {L, 10, 10}}, false},  // diagonal
      {{{M, 0, 0}, {B, 10, 0}}, false},
      {{{L, 0, 0}, {L, 10, 0}}, false},  // no leading move
      {{}, false},
      {long_path, false},  // 25 segments
  };
  for (const auto& [segments, expected] : cases) EXPECT_EQ(is_axis_aligned_path(segments), expected) << segments.size();
}

TEST(FigurePages, DrawingGivesAnOverviewCropsAndTexts) {
  const auto letter = renderer_fixtures() / "letter3.pdf";
  auto plain = draw_figure_pages_for_reading(test_render_runtime(), letter, -3, {}, std::nullopt);
  ASSERT_TRUE(plain.has_value()) << plain.error().message;
  ASSERT_EQ(plain->images.size(), 1u);
  const auto overview = testing::decode_png(plain->images[0].png);
  EXPECT_EQ(overview.width, 791u);
  EXPECT_EQ(overview.height, 1024u);
  EXPECT_EQ(plain->images[0].page_number, 1u);
  EXPECT_NE(plain->page_text.find("Page 1"), std::string::npos);

  // A figure at the top-left corner is widened by 4 points only on its inner sides.
  const std::vector<PageFigure> figures = {{"fig-1", 612, 792, 0, 0, 100, 50}};
  auto drawn = draw_figure_pages_for_reading(test_render_runtime(), letter, 2, figures, 3);
  ASSERT_TRUE(drawn.has_value()) << drawn.error().message;
  ASSERT_EQ(drawn->images.size(), 3u);
  EXPECT_FALSE(drawn->images[1].overview);
  EXPECT_EQ(drawn->images[1].figure_id, "fig-1");
  const auto crop = testing::decode_png(drawn->images[1].png);
  // 104 × 54 points at 200 dpi.
  EXPECT_EQ(crop.width, static_cast<std::uint32_t>(std::ceil(104 * 200.0 / 72)));
  EXPECT_EQ(crop.height, static_cast<std::uint32_t>(std::ceil(54 * 200.0 / 72)));
  EXPECT_TRUE(drawn->images[2].overview);
  EXPECT_EQ(drawn->images[2].page_number, 3u);
  EXPECT_NE(drawn->context_text.find("Page 3"), std::string::npos);

  auto failed = draw_figure_pages_for_reading(test_render_runtime(), letter, 9, {}, std::nullopt);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().code, "document_figure_render_failed");
  EXPECT_EQ(failed.error().message,
            "A figure's page could not be drawn for reading: The requested page is outside the PDF page range.");
}

}  // namespace
}  // namespace tamrel
