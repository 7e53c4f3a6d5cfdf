// Writes the native PDF adapter's page derivatives — pages, semantic elements and page-based
// semantic chunks — inside the persistence transaction, after the document's earlier derivative
// rows were deleted and before its canonical rows are written. Element and chunk texts are
// cleaned (controls other than tab and line feed dropped, trimmed) before they are hashed and
// stored; page rows keep the adapter's text and hash. Used on the thread that holds the
// connection; the caller rolls back on failure.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/command_error.h"
#include "database/sqlite/connection.h"
#include "document_ingestion/persistence/page_derivatives.h"

namespace tamrel::document_ingestion {

// The stored name of an element type: ASCII capitals lowered and "-" read as "_", then one of
// the nine stored names, or "listitem", "codeblock" and "keyvalue" for the three compound ones.
// Anything else is none.
std::optional<std::string_view> stored_semantic_element_type(std::string_view adapter_type);

// "document_semantic_element_unsupported": "The extraction adapter returned an unsupported
// semantic element type."
CommandError semantic_element_unsupported();

Result<void> write_page_derivatives(sqlite::Connection& connection, std::string_view document_id,
                                    const PageDerivatives& derivatives, std::int64_t now);

}  // namespace tamrel::document_ingestion
