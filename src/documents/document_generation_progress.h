// The live progress of a document's background generation, as the progress query reads it. The
// generation runs keep the process-wide registry of document tasks and their progress records;
// until those runs are part of the build no task registers, so no document has progress and the
// read answers none. The read changes nothing and never fails. Any thread.
#pragma once

#include <optional>
#include <string_view>

#include "base/json/value.h"

namespace tamrel {

// A copy of the progress record of `document_id`'s running task as JSON, or none.
std::optional<json::Value> read_document_generation_progress(std::string_view document_id);

}  // namespace tamrel
