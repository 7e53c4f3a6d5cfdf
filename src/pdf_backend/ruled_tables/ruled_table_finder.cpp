#include "pdf_backend/ruled_tables/ruled_table_finder.h"

#include <algorithm>
#include <cmath>
#include <compare>
#include <limits>
#include <map>
#include <optional>

#include "pdf_backend/ruled_tables/ruling_helpers.h"

namespace tamrel::pdf {
namespace {

constexpr double kCrossingTolerance = 1.5;
constexpr double kWallExtentTolerance = 1.5;
constexpr double kWallPositionTolerance = 4.0;
constexpr std::size_t kMinimumBoundaries = 3;
constexpr std::size_t kMinimumFilledCells = 8;

struct Component {
  std::vector<RulingSegment> horizontals;
  std::vector<RulingSegment> verticals;
};

// Union-find over the merged rulings; find halves the path as it goes.
class RulingSets {
 public:
  explicit RulingSets(std::size_t count) : parent_(count) {
    for (std::size_t i = 0; i < count; ++i) parent_[i] = i;
  }
  std::size_t find(std::size_t i) {
    while (parent_[i] != i) {
      parent_[i] = parent_[parent_[i]];
      i = parent_[i];
    }
    return i;
  }
  void point(std::size_t from_root, std::size_t to_root) { parent_[from_root] = to_root; }

 private:
  std::vector<std::size_t> parent_;
};

bool cross(const RulingSegment& h, const RulingSegment& v) {
  return v.position >= h.start - kCrossingTolerance && v.position <= h.end + kCrossingTolerance &&
         h.position >= v.start - kCrossingTolerance && h.position <= v.end + kCrossingTolerance;
}

// Rulings of one orientation sorted by position, for the wall lookups of one grid. Looking walls
// up by position visits only the rulings near a boundary and finds the same ones a full scan does.
class WallIndex {
 public:
  explicit WallIndex(const std::vector<RulingSegment>& rulings) : rulings_(rulings) {
    std::stable_sort(rulings_.begin(), rulings_.end(), [](const RulingSegment& a, const RulingSegment& b) {
      return std::strong_order(a.position, b.position) < 0;
    });
  }
  // Some ruling lies within 4.0 (strict) of `boundary` and reaches `middle` within 1.5.
  [[nodiscard]] bool has_wall(double boundary, double middle) const {
    auto it = std::lower_bound(rulings_.begin(), rulings_.end(), boundary - kWallPositionTolerance,
                               [](const RulingSegment& r, double value) { return r.position < value; });
    for (; it != rulings_.end() && it->position < boundary + kWallPositionTolerance; ++it) {
      if (std::fabs(it->position - boundary) < kWallPositionTolerance && it->start - kWallExtentTolerance <= middle &&
          middle <= it->end + kWallExtentTolerance) {
        return true;
      }
    }
    return false;
  }

 private:
  std::vector<RulingSegment> rulings_;
};

struct Grid {
  std::vector<double> rows;     // descending
  std::vector<double> columns;  // ascending
  std::size_t row_count = 0;
  std::size_t column_count = 0;
  std::vector<std::size_t> labels;
  std::vector<std::string> texts;  // per cell index; filled for anchors
};

void label_cells(Grid& grid, const Component& component) {
  const WallIndex verticals(component.verticals);
  const WallIndex horizontals(component.horizontals);
  const std::size_t columns = grid.column_count;
  for (std::size_t r = 0; r < grid.row_count; ++r) {
    const double middle_y = (grid.rows[r] + grid.rows[r + 1]) * 0.5;
    for (std::size_t c = 0; c < columns; ++c) {
      const std::size_t cell = r * columns + c;
      const double middle_x = (grid.columns[c] + grid.columns[c + 1]) * 0.5;
      if (c > 0 && !verticals.has_wall(grid.columns[c], middle_y)) {
        grid.labels[cell] = grid.labels[cell - 1];
        continue;
      }
      if (r > 0 && !horizontals.has_wall(grid.rows[r], middle_x)) grid.labels[cell] = grid.labels[cell - columns];
    }
  }
}

// The cell holding a point, or nothing outside the grid.
std::optional<std::size_t> cell_at(const Grid& grid, double cx, double cy) {
  if (!std::isfinite(cx) || !std::isfinite(cy)) return std::nullopt;
  const auto& columns = grid.columns;
  const auto column_end = std::upper_bound(columns.begin(), columns.end(), cx);
  if (column_end == columns.begin() || column_end == columns.end()) return std::nullopt;
  const std::size_t c = static_cast<std::size_t>(column_end - columns.begin()) - 1;
  const auto& rows = grid.rows;
  // First boundary strictly below cy; the row is the one above it.
  const auto row_end = std::lower_bound(rows.begin(), rows.end(), cy, [](double boundary, double value) {
    return boundary >= value;
  });
  if (row_end == rows.begin() || row_end == rows.end()) return std::nullopt;
  const std::size_t r = static_cast<std::size_t>(row_end - rows.begin()) - 1;
  return r * grid.column_count + c;
}

void fill_cells(Grid& grid, std::span<const TextFragment> fragments) {
  std::vector<std::vector<TextFragment>> buckets(grid.labels.size());
  for (const TextFragment& f : fragments) {
    const auto cell = cell_at(grid, f.x + f.width * 0.5, f.y + f.height * 0.5);
    if (cell) buckets[grid.labels[*cell]].push_back(f);
  }
  grid.texts.assign(grid.labels.size(), std::string());
  for (std::size_t i = 0; i < buckets.size(); ++i) {
    if (!buckets[i].empty()) grid.texts[i] = join_cell_text(buckets[i]);
  }
}

bool is_full_width(const Grid& grid, std::size_t r) {
  const std::size_t first = grid.labels[r * grid.column_count];
  for (std::size_t c = 1; c < grid.column_count; ++c) {
    if (grid.labels[r * grid.column_count + c] != first) return false;
  }
  return true;
}

std::optional<RuledTable> accept_band(const Grid& grid, std::size_t first_row, std::size_t end_row) {
  const std::size_t columns = grid.column_count;
  std::size_t anchors = 0;
  std::size_t filled = 0;
  for (std::size_t r = first_row; r < end_row; ++r) {
    for (std::size_t c = 0; c < columns; ++c) {
      const std::size_t cell = r * columns + c;
      if (grid.labels[cell] != cell) continue;
      ++anchors;
      if (!grid.texts[cell].empty()) ++filled;
    }
  }
  if (anchors == 0 || filled < kMinimumFilledCells || anchors > 2 * filled) return std::nullopt;

  std::vector<std::vector<std::string>> rows;
  for (std::size_t r = first_row; r < end_row; ++r) {
    std::vector<std::string> row(columns);
    bool any = false;
    for (std::size_t c = 0; c < columns; ++c) {
      const std::size_t cell = r * columns + c;
      if (grid.labels[cell] == cell) row[c] = grid.texts[cell];
      any = any || !row[c].empty();
    }
    if (any) rows.push_back(std::move(row));
  }
  if (rows.empty()) return std::nullopt;
  std::vector<std::size_t> kept;
  for (std::size_t c = 0; c < columns; ++c) {
    if (std::any_of(rows.begin(), rows.end(), [c](const auto& row) { return !row[c].empty(); })) kept.push_back(c);
  }
  std::size_t dense_rows = 0;
  for (auto& row : rows) {
    std::vector<std::string> cut;
    cut.reserve(kept.size());
    for (const std::size_t c : kept) cut.push_back(std::move(row[c]));
    row = std::move(cut);
    if (std::count_if(row.begin(), row.end(), [](const std::string& t) { return !t.empty(); }) >= 2) ++dense_rows;
  }
  if (rows.size() < 2 || kept.size() < 2 || 2 * dense_rows < rows.size()) return std::nullopt;

  double left = std::numeric_limits<double>::infinity();
  double right = -std::numeric_limits<double>::infinity();
  for (std::size_t r = first_row; r < end_row; ++r) {
    for (std::size_t c = 0; c < columns; ++c) {
      if (grid.texts[grid.labels[r * columns + c]].empty()) continue;
      left = std::min(left, grid.columns[c]);
      right = std::max(right, grid.columns[c + 1]);
    }
  }
  const double top = grid.rows[first_row];
  const double bottom = grid.rows[end_row];
  return RuledTable{std::move(rows), PdfBox{left, bottom, right - left, top - bottom}};
}

}  // namespace

std::expected<std::vector<RuledTable>, std::string_view> find_ruled_tables_within(
    std::span<const PageLineSegment> segments, std::span<const TextFragment> fragments,
    const RuledTableLimits& limits) {
  if (segments.size() > limits.segments) return std::unexpected(kSegmentsLimitName);
  if (fragments.size() > limits.fragments) return std::unexpected(kFragmentsLimitName);
  std::vector<RulingSegment> raw_horizontals;
  std::vector<RulingSegment> raw_verticals;
  for (const PageLineSegment& s : segments) {
    if (s.orientation == SegmentOrientation::horizontal) {
      raw_horizontals.push_back({(s.y1 + s.y2) * 0.5, std::fmin(s.x1, s.x2), std::fmax(s.x1, s.x2)});
    } else if (s.orientation == SegmentOrientation::vertical) {
      raw_verticals.push_back({(s.x1 + s.x2) * 0.5, std::fmin(s.y1, s.y2), std::fmax(s.y1, s.y2)});
    }
  }
  auto horizontals = merge_ruling_segments_within(raw_horizontals, limits.rulings);
  if (!horizontals) return std::unexpected(kRulingsLimitName);
  auto verticals = merge_ruling_segments_within(raw_verticals, limits.rulings);
  if (!verticals) return std::unexpected(kRulingsLimitName);

  const std::size_t h_count = horizontals->size();
  RulingSets sets(h_count + verticals->size());
  for (std::size_t h = 0; h < h_count; ++h) {
    for (std::size_t v = 0; v < verticals->size(); ++v) {
      if (!cross((*horizontals)[h], (*verticals)[v])) continue;
      const std::size_t h_root = sets.find(h);
      const std::size_t v_root = sets.find(h_count + v);
      if (h_root != v_root) sets.point(h_root, v_root);
    }
  }
  std::map<std::size_t, Component> components;
  for (std::size_t h = 0; h < h_count; ++h) components[sets.find(h)].horizontals.push_back((*horizontals)[h]);
  for (std::size_t v = 0; v < verticals->size(); ++v) {
    components[sets.find(h_count + v)].verticals.push_back((*verticals)[v]);
  }

  std::vector<RuledTable> tables;
  for (const auto& [root, component] : components) {
    Grid grid;
    grid.columns = distinct_ruling_positions(component.verticals);
    grid.rows = distinct_ruling_positions(component.horizontals);
    std::reverse(grid.rows.begin(), grid.rows.end());
    if (grid.rows.size() < kMinimumBoundaries || grid.columns.size() < kMinimumBoundaries) continue;
    grid.row_count = grid.rows.size() - 1;
    grid.column_count = grid.columns.size() - 1;
    if (grid.row_count > limits.cells / grid.column_count) return std::unexpected(kCellsLimitName);
    grid.labels.resize(grid.row_count * grid.column_count);
    for (std::size_t i = 0; i < grid.labels.size(); ++i) grid.labels[i] = i;
    label_cells(grid, component);
    fill_cells(grid, fragments);
    std::size_t r = 0;
    while (r < grid.row_count) {
      if (is_full_width(grid, r)) {
        ++r;
        continue;
      }
      std::size_t end = r;
      while (end < grid.row_count && !is_full_width(grid, end)) ++end;
      if (auto table = accept_band(grid, r, end)) tables.push_back(std::move(*table));
      r = end;
    }
  }
  return tables;
}

std::vector<RuledTable> find_ruled_tables(std::span<const PageLineSegment> segments,
                                          std::span<const TextFragment> fragments) {
  constexpr std::size_t unbounded = std::numeric_limits<std::size_t>::max();
  return *find_ruled_tables_within(segments, fragments, RuledTableLimits{unbounded, unbounded, unbounded, unbounded});
}

}  // namespace tamrel::pdf

