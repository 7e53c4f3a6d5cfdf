// Decodes page segments and fragments from arbitrary bytes (doubles taken as they come, NaN and
// infinities included) and rebuilds the page's ruled tables, bounded and unbounded. Aborts when
// the two disagree on a page under the bounds, or a table breaks its shape: at least two rows and
// two columns, every row as wide as the first.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pdf_backend/ruled_tables/ruled_table_finder.h"

namespace {

struct Reader {
  const std::uint8_t* data;
  std::size_t size;
  bool take(void* out, std::size_t bytes) {
    if (size < bytes) return false;
    std::memcpy(out, data, bytes);
    data += bytes;
    size -= bytes;
    return true;
  }
  double number() {
    // One byte chooses between a small grid coordinate (tables actually form) and raw bits.
    std::uint8_t kind = 0;
    if (!take(&kind, 1)) return 0;
    if (kind < 200) return static_cast<double>(kind % 64) * 10.0;
    double raw = 0;
    take(&raw, sizeof raw);
    return raw;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tamrel::pdf;
  Reader reader{data, size};
  std::uint8_t counts[2] = {0, 0};
  if (!reader.take(counts, 2)) return 0;
  std::vector<PageLineSegment> segments;
  for (int i = 0; i < counts[0]; ++i) {
    PageLineSegment s;
    s.x1 = reader.number();
    s.y1 = reader.number();
    s.x2 = reader.number();
    s.y2 = reader.number();
    s.orientation = static_cast<SegmentOrientation>(i % 3);
    segments.push_back(s);
  }
  std::vector<TextFragment> fragments;
  for (int i = 0; i < counts[1]; ++i) {
    TextFragment f;
    f.text = std::string(1, static_cast<char>('a' + i % 26)) + " w" + std::to_string(i);
    f.x = reader.number();
    f.y = reader.number();
    f.width = reader.number() / 10;
    f.height = reader.number() / 10;
    f.font_size = reader.number() / 10;
    fragments.push_back(std::move(f));
  }
  const auto tables = find_ruled_tables(segments, fragments);
  const auto bounded = find_ruled_tables_within(segments, fragments, RuledTableLimits{});
  if (!bounded || *bounded != tables) std::abort();
  for (const RuledTable& table : tables) {
    if (table.rows.size() < 2 || table.rows[0].size() < 2) std::abort();
    for (const auto& row : table.rows) {
      if (row.size() != table.rows[0].size()) std::abort();
    }
  }
  return 0;
}
