// The gatekeeping checks before semantic material reaches an AI request or the knowledge store:
// validate_semantic_source_windows (the planned windows of a document fit it) and
// validate_semantic_source_evidence (one knowledge source record is well-formed and matches its
// owner), with the small shared checks they use. Each answers nothing or the first failure.
// Pure; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "base/command_error.h"
#include "document_canonical/semantic_windows.h"
#include "document_canonical/source_record.h"
#include "document_canonical/source_unit_kind.h"

namespace tamrel::document_canonical {

// The two facts of a document the window check needs.
struct SourceUnitSummary {
  std::uint64_t unit_count = 0;
  SourceUnitKind unit_kind = SourceUnitKind::Page;
};

Result<void> validate_semantic_source_windows(std::span<const SemanticSourceWindow> windows,
                                              const SourceUnitSummary& document);

Result<void> validate_semantic_source_evidence(const SourceRecord& source);

// Passes when the text is well-formed UTF-8 of at most `max_characters` characters and, unless
// `may_be_empty`, not blank; else "invalid_semantic_content", "The <label> is empty or exceeds its
// supported size."
Result<void> require_bounded_semantic_text(std::string_view text, std::size_t max_characters, std::string_view label,
                                           bool may_be_empty);

// Exactly 32 hexadecimal characters, either case; else "invalid_identifier",
// "The <label> identifier is invalid."
Result<void> validate_identifier(std::string_view text, std::string_view label);

}  // namespace tamrel::document_canonical
