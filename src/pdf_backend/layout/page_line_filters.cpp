#include "pdf_backend/layout/page_line_filters.h"

#include <algorithm>
#include <limits>

#include "base/utf8.h"

namespace tamrel::pdf {
namespace {

constexpr double kMarkerSizeRatio = 0.85;
constexpr std::size_t kMarkerCharacters = 3;
constexpr double kSmallestGapRatio = 0.5;
constexpr double kLargestGapRatio = 3.0;

bool is_significant(const TextFragment& fragment, double body_font_size) {
  const std::string_view trimmed = utf8::trim_white_space(fragment.text);
  if (trimmed.empty()) return false;
  const bool small = fragment.font_size <= kMarkerSizeRatio * body_font_size;
  return !(small && utf8::count_scalars(trimmed) <= kMarkerCharacters);
}

std::int64_t clamp_to_signed(std::uint64_t value) {
  constexpr auto max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  return static_cast<std::int64_t>(std::min(value, max));
}

}  // namespace

MarkerLineSplit split_marker_lines(const std::vector<PageTextLine>& lines, double body_font_size) {
  MarkerLineSplit split;
  for (const PageTextLine& line : lines) {
    const bool content = std::any_of(line.fragments.begin(), line.fragments.end(),
                                     [body_font_size](const TextFragment& f) { return is_significant(f, body_font_size); });
    (content ? split.content_lines : split.marker_lines).push_back(line);
  }
  return split;
}

std::vector<double> collect_baseline_gaps(const std::vector<PageTextLine>& lines, double reference) {
  std::vector<double> gaps;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const double gap = lines[i - 1].baseline - lines[i].baseline;
    if (gap > kSmallestGapRatio * reference && gap < kLargestGapRatio * reference) gaps.push_back(gap);
  }
  return gaps;
}

void build_page_render_assets(const std::vector<PageRender>& renders,
                              std::vector<document_canonical::CanonicalAsset>& assets) {
  for (const PageRender& render : renders) {
    document_canonical::CanonicalAsset asset;
    asset.asset_id = document_canonical::unit_render_asset_id(render.unit_number);
    asset.role = document_canonical::CanonicalAssetRole::UnitRender;
    asset.source_unit_number = clamp_to_signed(render.unit_number);
    asset.media_type = "image/png";
    asset.relative_path = render.relative_path;
    asset.sha256 = render.sha256;
    asset.byte_size = clamp_to_signed(render.byte_size);
    assets.push_back(std::move(asset));
  }
}

}  // namespace tamrel::pdf
