#include "morvane/types/table.h"

#include "morvane/types/page.h"

namespace morvane {

std::vector<SharedTable> share_tables(const std::vector<Table>& tables) {
  std::vector<SharedTable> shared;
  shared.reserve(tables.size());
  for (const auto& table : tables) shared.push_back(std::make_shared<const Table>(table));
  return shared;
}

bool operator==(const PageContent& a, const PageContent& b) {
  if (a.tables.size() != b.tables.size()) return false;
  for (std::size_t i = 0; i < a.tables.size(); ++i) {
    const auto& x = a.tables[i];
    const auto& y = b.tables[i];
    if (x == y) continue;
    if (!x || !y || !(*x == *y)) return false;
  }
  return a.page_number == b.page_number && a.content == b.content &&
         a.image_indices == b.image_indices && a.hierarchy == b.hierarchy &&
         a.is_blank == b.is_blank && a.layout_regions == b.layout_regions &&
         a.speaker_notes == b.speaker_notes && a.section_name == b.section_name &&
         a.sheet_name == b.sheet_name;
}

}  // namespace morvane
