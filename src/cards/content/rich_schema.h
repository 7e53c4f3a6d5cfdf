// Schema versions of rich card documents and the math and media atoms of version 3. The
// version is read from the root's "attrs"."schemaVersion" (absent: 1); versions above 3 are
// refused with the advice to update. Every atom is checked and replaced in a private copy (the
// projection) by ordinary paragraph and text nodes, so the structural checks never meet an atom
// while the stored document keeps them. Pure functions; any thread.
#pragma once

#include <cstdint>

#include "base/command_error.h"
#include "base/json/value.h"

namespace tamrel::cards {

// The projection: a deep copy with every atom replaced and, for version 3, "schemaVersion" 2.
// The document itself is unchanged. Callers bound the document's depth first (the budget walk).
Result<json::Value> read_rich_document_version(const json::Value& document);

// The same projection, telling whether any atom was replaced and by how many bytes the compact
// form changed: the projection's compact size is the document's plus `size_change` (the version
// 3 that becomes 2 keeps its length).
struct ProjectedRichDocument {
  json::Value document;
  bool replaced_atoms = false;
  std::int64_t size_change = 0;
};
Result<ProjectedRichDocument> project_rich_document(const json::Value& document);

}  // namespace tamrel::cards
