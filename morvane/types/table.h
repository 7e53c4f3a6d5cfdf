// Table is one table extracted from a document: its cells as rows of texts (the first row is the
// header; rows may differ in length) with the Markdown form extractors stored for it. Derived
// page records refer to a document's tables through shared, reference-counted copies
// (share_tables), so a table is stored once however many pages mention it.
//
// Plain values; a shared table is immutable and may be read from any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "morvane/types/shared_records.h"

namespace morvane {

using TableRows = std::vector<std::vector<std::string>>;

struct Table {
  TableRows cells;
  std::string markdown;
  std::uint32_t page_number = 0;
  std::optional<BoundingBox> bounding_box;
  std::optional<std::string> table_id;
  std::optional<std::vector<std::string>> columns;  // column names, when the source had them

  friend bool operator==(const Table&, const Table&) = default;
};

using SharedTable = std::shared_ptr<const Table>;

// One shared copy of each table, in the same order.
std::vector<SharedTable> share_tables(const std::vector<Table>& tables);

}  // namespace morvane
