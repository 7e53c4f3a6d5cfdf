#include "pdf_render_backend/figure_pages.h"

#include <algorithm>
#include <cmath>

#include "base/character_classes.h"
#include "base/utf8.h"
#include "pdf_render_backend/renderer_handles.h"

namespace tamrel {
namespace {

std::string trim_white_space(std::string_view text) {
  std::size_t begin = text.size();
  std::size_t end = 0;
  for (std::size_t offset = 0; offset < text.size();) {
    const std::size_t start = offset;
    const char32_t c = utf8::decode_next(text, offset).value_or(U'\uFFFD');
    if (unicode::is_white_space(c)) continue;
    begin = std::min(begin, start);
    end = offset;
  }
  return begin >= end ? std::string() : std::string(text.substr(begin, end - begin));
}

std::optional<FigureObjectKind> figure_kind(int type) {
  switch (type) {
    case TAMREL_PDF_OBJECT_IMAGE:
      return FigureObjectKind::image;
    case TAMREL_PDF_OBJECT_PATH:
      return FigureObjectKind::path;
    case TAMREL_PDF_OBJECT_SHADING:
      return FigureObjectKind::shading;
    case TAMREL_PDF_OBJECT_FORM:
      return FigureObjectKind::form;
    default:
      return std::nullopt;
  }
}

// Drops rectangles more than 36 points past an edge (images excepted) and clips the rest.
std::optional<TopLeftRect> clip_to_page(TopLeftRect r, double width, double height, bool image) {
  const double overhang = std::max({-r.x, -r.y, r.x + r.width - width, r.y + r.height - height});
  if (!image && overhang > 36) return std::nullopt;
  const double left = std::max(r.x, 0.0);
  const double top = std::max(r.y, 0.0);
  const double right = std::min(r.x + r.width, width);
  const double bottom = std::min(r.y + r.height, height);
  if (!(right > left) || !(bottom > top)) return std::nullopt;
  return TopLeftRect{left, top, right - left, bottom - top};
}

std::optional<FigurePageSurvey> survey_page(const LoadedPdfDocument& document, TAMREL_PDF_PAGE page,
                                            std::uint32_t number, std::string& failure) {
  const PdfRendererApi& api = document.api();
  FigurePageSurvey survey;
  survey.page_number = number;
  survey.width = api.FPDF_GetPageWidthF(page);
  survey.height = api.FPDF_GetPageHeightF(page);
  const int count = api.FPDFPage_CountObjects(page);
  for (int i = 0; i < count && survey.objects.size() < kMaxFigureObjectsPerPage; ++i) {
    TAMREL_PDF_PAGEOBJECT object = api.FPDFPage_GetObject(page, i);
    const auto kind = figure_kind(api.FPDFPageObj_GetType(object));
    if (!kind) continue;
    float corners[8] = {};
    if (api.FPDFPageObj_GetRotatedBounds(object, corners) == 0) continue;
    TamrelPdfRect box{corners[0], corners[1], corners[0], corners[1]};
    for (int c = 0; c < 4; ++c) {
      box.left = std::min(box.left, corners[c * 2]);
      box.right = std::max(box.right, corners[c * 2]);
      box.top = std::max(box.top, corners[c * 2 + 1]);
      box.bottom = std::min(box.bottom, corners[c * 2 + 1]);
    }
    const auto mapped = map_to_top_left(api, page, survey.width, survey.height, box);
    if (!mapped) continue;
    const auto clipped = clip_to_page(*mapped, survey.width, survey.height, *kind == FigureObjectKind::image);
    if (!clipped) continue;
    bool axis_aligned = false;
    if (*kind == FigureObjectKind::path) {
      const int segments = api.FPDFPath_CountSegments(object);
      std::vector<PathSegmentPoint> points;
      for (int s = 0; s < segments && s <= 24; ++s) {
        TAMREL_PDF_PATHSEGMENT segment = api.FPDFPath_GetPathSegment(object, s);
        PathSegmentPoint point;
        point.type = api.FPDFPathSegment_GetType(segment);
        if (api.FPDFPathSegment_GetPoint(segment, &point.x, &point.y) == 0) point.type = TAMREL_PDF_SEGMENT_UNKNOWN;
        points.push_back(point);
      }
      axis_aligned = is_axis_aligned_path(points);
    }
    survey.objects.push_back(
        FigurePageObject{clipped->x, clipped->y, clipped->width, clipped->height, *kind, axis_aligned});
  }

  Owned<TAMREL_PDF_TEXTPAGE> text(api.FPDFText_LoadPage(page), api.FPDFText_ClosePage);
  if (!text) {
    failure = "The PDF renderer could not read the text of page " + std::to_string(number) + ".";
    return std::nullopt;
  }
  const auto bounded = [&](double left, double top, double right, double bottom) {
    return read_bounded_text(api, text.get(), left, top, right, bottom);
  };
  const int rects = api.FPDFText_CountRects(text.get(), 0, -1);
  for (int r = 0; r < rects && survey.text_segments.size() < kMaxFigureTextSegmentsPerPage; ++r) {
    double left = 0, top = 0, right = 0, bottom = 0;
    if (api.FPDFText_GetRect(text.get(), r, &left, &top, &right, &bottom) == 0) continue;
    std::string segment = trim_white_space(bounded(left, top, right, bottom));
    if (segment.empty()) continue;
    const TamrelPdfRect box{static_cast<float>(left), static_cast<float>(top), static_cast<float>(right),
                            static_cast<float>(bottom)};
    const auto mapped = map_to_top_left(api, page, survey.width, survey.height, box);
    if (!mapped) continue;
    survey.text_segments.push_back(FigureTextSegment{std::move(segment), mapped->x, mapped->y, mapped->width, mapped->height});
  }
  survey.text = bounded(0, survey.height, survey.width, 0);
  return survey;
}

Result<std::string> draw_tile(const PdfRenderRuntime& runtime, const std::filesystem::path& pdf, std::uint64_t page,
                              const PageTileRequest& tile) {
  auto png = render_pdf_page_tile(runtime, pdf, page, tile);
  if (!png) {
    return fail("document_figure_render_failed", "A figure's page could not be drawn for reading: " + png.error().message);
  }
  return std::move(*png);
}

std::uint32_t clamp_pixels(double value, double high) {
  return static_cast<std::uint32_t>(std::clamp(value, 1.0, high));
}

}  // namespace

bool is_axis_aligned_path(const std::vector<PathSegmentPoint>& segments) {
  if (segments.empty() || segments.size() > 24 || segments.front().type != TAMREL_PDF_SEGMENT_MOVE) return false;
  for (std::size_t i = 1; i < segments.size(); ++i) {
    const PathSegmentPoint& s = segments[i];
    if (s.type == TAMREL_PDF_SEGMENT_MOVE) continue;
    if (s.type != TAMREL_PDF_SEGMENT_LINE) return false;
    const PathSegmentPoint& previous = segments[i - 1];
    if (std::fabs(s.x - previous.x) > 0.5F && std::fabs(s.y - previous.y) > 0.5F) return false;
  }
  return true;
}

std::expected<std::uint32_t, PdfRenderError> survey_pdf_figure_pages(
    const PdfRenderRuntime& runtime, const std::filesystem::path& pdf,
    const std::function<void(const FigurePageSurvey&)>& detect) {
  auto document = open_pdf_with_renderer(runtime, pdf);
  if (!document) return std::unexpected(document.error());
  for (std::uint32_t index = 0; index < document->page_count(); ++index) {
    const std::uint32_t number = index + 1;
    std::optional<FigurePageSurvey> survey;
    {
      auto page = load_page(*document, static_cast<int>(index));
      if (!page) return std::unexpected(page.error());
      std::string failure;
      survey = survey_page(*document, page->get(), number, failure);
      if (!survey) return std::unexpected(render_error(PdfRenderErrorKind::render_failed, number, failure));
    }
    // Figure detection does not touch the renderer, so other callers may use it meanwhile.
    document->lock().unlock();
    detect(*survey);
    document->lock().lock();
  }
  return document->page_count();
}

Result<FigureReadingPages> draw_figure_pages_for_reading(const PdfRenderRuntime& runtime,
                                                         const std::filesystem::path& pdf, std::int64_t page_number,
                                                         const std::vector<PageFigure>& figures,
                                                         std::optional<std::int64_t> context_page) {
  const std::uint64_t page = page_number < 0 ? 1 : static_cast<std::uint64_t>(page_number);
  const double page_w = figures.empty() ? 612 : figures.front().page_width;
  const double page_h = figures.empty() ? 792 : figures.front().page_height;
  const double overview_scale = 1024 / std::max({page_w, page_h, 1.0});
  const std::uint32_t overview_w = clamp_pixels(std::round(page_w * overview_scale), 1024);
  const std::uint32_t overview_h = clamp_pixels(std::round(page_h * overview_scale), 1024);
  const PageTileRequest overview{overview_w, overview_h, 0, 0, overview_w, overview_h};

  FigureReadingPages result;
  auto png = draw_tile(runtime, pdf, page, overview);
  if (!png) return std::unexpected(png.error());
  result.images.push_back(DrawnFigureImage{true, std::nullopt, page, std::move(*png)});

  for (const PageFigure& figure : figures) {
    const double w = figure.page_width;
    const double h = figure.page_height;
    const double left = std::max(figure.x - 4, 0.0);
    const double top = std::max(figure.y - 4, 0.0);
    const double right = std::min(figure.x + figure.width + 4, w);
    const double bottom = std::min(figure.y + figure.height + 4, h);
    const double scale = std::min({16384 / std::max({w, h, 1.0}),
                                   1024 / std::max({right - left, bottom - top, 1.0}), 200.0 / 72.0});
    const std::uint32_t drawing_w = clamp_pixels(std::floor(w * scale), 16384);
    const std::uint32_t drawing_h = clamp_pixels(std::floor(h * scale), 16384);
    const auto start = [](double edge, double s, std::uint32_t size) {
      return static_cast<std::uint32_t>(std::clamp(std::floor(edge * s), 0.0, static_cast<double>(size - 1)));
    };
    const std::uint32_t x = start(left, scale, drawing_w);
    const std::uint32_t y = start(top, scale, drawing_h);
    const auto extent = [](double edge, double s, std::uint32_t origin, std::uint32_t size) {
      const double end = std::min(std::ceil(edge * s), static_cast<double>(size));
      const double available = static_cast<double>(size - origin);
      return static_cast<std::uint32_t>(std::clamp(end - origin, 1.0, std::min(1024.0, available)));
    };
    const PageTileRequest crop{drawing_w, drawing_h, x, y, extent(right, scale, x, drawing_w),
                               extent(bottom, scale, y, drawing_h)};
    auto tile = draw_tile(runtime, pdf, page, crop);
    if (!tile) return std::unexpected(tile.error());
    result.images.push_back(DrawnFigureImage{false, figure.id, page, std::move(*tile)});
  }

  std::vector<std::uint64_t> text_pages{page};
  if (context_page && *context_page >= 0) {
    const auto context = static_cast<std::uint64_t>(*context_page);
    auto context_png = draw_tile(runtime, pdf, context, overview);
    if (!context_png) return std::unexpected(context_png.error());
    result.images.push_back(DrawnFigureImage{true, std::nullopt, context, std::move(*context_png)});
    text_pages.push_back(context);
  }
  auto texts = pdfium_page_text(runtime, pdf, text_pages);
  if (!texts) {
    return fail("document_figure_render_failed",
                "A figure's page could not be drawn for reading: " + texts.error().message);
  }
  for (auto& [number, text] : *texts) {
    if (number == page) result.page_text = text;
    if (context_page && *context_page >= 0 && number == static_cast<std::uint64_t>(*context_page)) {
      result.context_text = std::move(text);
    }
  }
  return result;
}

}  // namespace tamrel
