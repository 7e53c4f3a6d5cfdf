// Progress of a running extraction, recorded in the document's own row while it is still
// "processing": how many source units were extracted, and later how many have a visual. Each
// call is one guarded UPDATE outside any transaction, through the database wrapper; a document
// that left "processing" or was deleted answers "document_changed" and is not touched. Neither
// call changes `revision`; persistence sets the same counters again from the finished record.
// Any thread.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/command_error.h"
#include "database/database.h"

namespace tamrel::document_ingestion {

// Reads the platform clock first ("invalid_system_clock" writes nothing), then sets the page and
// source-unit counts to `total`, both extracted counts to `completed` and `updated_at`.
Result<void> record_extraction_progress(const database::Database& database, std::string_view document_id,
                                        std::uint64_t completed, std::uint64_t total);

// Sets the source-unit counts to `total` and the visualized count to `completed`; leaves
// `page_count`, `extracted_page_count` and `updated_at` alone.
Result<void> record_rendering_progress(const database::Database& database, std::string_view document_id,
                                       std::uint64_t completed, std::uint64_t total);

}  // namespace tamrel::document_ingestion
