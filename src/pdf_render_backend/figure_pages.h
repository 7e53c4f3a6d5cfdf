// Renderer operations for document figures: the per-page survey of drawn objects and text
// segments that figure detection works on, and the drawing of a page with detected figures (an
// overview, a sharp crop of every figure, an optional context page, and the page texts) for AI
// figure reading. Coordinates are points with the origin at the page's top-left, y downwards.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/command_error.h"
#include "pdf_render_backend/pdf_page_operations.h"

namespace tamrel {

enum class FigureObjectKind : std::uint8_t { image = 0, path = 1, shading = 2, form = 3 };

struct FigurePageObject {
  double x = 0, y = 0, width = 0, height = 0;
  FigureObjectKind kind = FigureObjectKind::path;
  bool axis_aligned_path = false;
  friend bool operator==(const FigurePageObject&, const FigurePageObject&) = default;
};

struct FigureTextSegment {
  std::string text;  // trimmed, never empty
  double x = 0, y = 0, width = 0, height = 0;
};

struct FigurePageSurvey {
  std::vector<FigurePageObject> objects;
  std::vector<FigureTextSegment> text_segments;
  std::string text;
  std::uint32_t page_number = 0;
  double width = 0;
  double height = 0;
};

inline constexpr std::size_t kMaxFigureObjectsPerPage = 20000;
inline constexpr std::size_t kMaxFigureTextSegmentsPerPage = 10000;

// Surveys every page in order and hands each page's survey to `detect`, without the render lock;
// answers the page count.
std::expected<std::uint32_t, PdfRenderError> survey_pdf_figure_pages(
    const PdfRenderRuntime& runtime, const std::filesystem::path& pdf,
    const std::function<void(const FigurePageSurvey&)>& detect);

// Appends `detect_page_figures`' result for every page to `results`; answers the page count.
template <class Detection>
std::expected<std::uint32_t, PdfRenderError> survey_pdf_figure_objects(
    const PdfRenderRuntime& runtime, const std::filesystem::path& pdf, std::vector<Detection>& results,
    const std::function<Detection(const FigurePageSurvey&)>& detect_page_figures) {
  return survey_pdf_figure_pages(runtime, pdf,
                                 [&](const FigurePageSurvey& survey) { results.push_back(detect_page_figures(survey)); });
}

struct PageFigure {
  std::string id;
  double page_width = 0, page_height = 0;
  double x = 0, y = 0, width = 0, height = 0;
};

struct DrawnFigureImage {
  bool overview = true;
  std::optional<std::string> figure_id;  // for a crop
  std::uint64_t page_number = 0;
  std::string png;
};

struct FigureReadingPages {
  std::vector<DrawnFigureImage> images;
  std::string page_text;
  std::string context_text;
};

// A negative page number reads as page 1. Failures are "document_figure_render_failed".
Result<FigureReadingPages> draw_figure_pages_for_reading(const PdfRenderRuntime& runtime,
                                                         const std::filesystem::path& pdf, std::int64_t page_number,
                                                         const std::vector<PageFigure>& figures,
                                                         std::optional<std::int64_t> context_page);

// Whether a path's segments (type and end point) form an axis-aligned outline: 1 to 24 segments,
// a move first, then moves or lines that differ from the previous point by at most 0.5 in x or y.
struct PathSegmentPoint {
  int type = TAMREL_PDF_SEGMENT_UNKNOWN;
  float x = 0, y = 0;
};
bool is_axis_aligned_path(const std::vector<PathSegmentPoint>& segments);

}  // namespace tamrel
