// Republishes a document's knowledge sources from its stored chunk sources, inside the caller's
// transaction. The knowledge store fills this in; until then no knowledge source of a document
// can have been built, so there is nothing to refresh and it succeeds without writing.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/command_error.h"
#include "database/sqlite/connection.h"

namespace tamrel::knowledge {

inline Result<void> refresh_document_sources(sqlite::Connection&, std::string_view, std::int64_t) { return {}; }

}  // namespace tamrel::knowledge
