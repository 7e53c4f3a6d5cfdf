// OpenCheckRegistry: the ordered checks of stored content that every open of a library file runs
// before the connection is published, filled by the subsystems that own that content. The
// database core cannot know their formats, so each later subsystem registers its check here:
//
//   slot                          owner                       table guarded by its placeholder
//   questions                     stored question payloads    notes, question_attempts (public 15+)
//   knowledge                     stored knowledge payloads   knowledge_units, knowledge_analysis_windows
//   canonical_evidence            canonical evidence store    document_evidence_payloads, _occurrences, _links
//   image_set_ownership           image-set documents         document_image_sets, _members, _imports,
//                                                             documents of source format "image_bundle"
//   image_extraction_cache        image-set documents         document_image_extractions, _extraction_owners
//   image_processing_integrity    image-set documents         document_image_settings, _overrides, _receipts,
//                                                             _chunk_keys, _edit_receipts, _projection_writes
//
// A check takes the connection being opened and the public schema version whose tables are
// present (30 on the release lineage) and answers success or the one sentence that refuses the
// library. Checks that answer a CommandError are registered through `keep_message`, which keeps
// only its message. A slot nobody filled holds a fail-closed placeholder: it passes when the
// tables it guards are missing or empty and refuses with its check's sentence once they hold a
// row, so nothing sound is refused before the owner lands and nothing unchecked is accepted.
//
// Registration is an explicit call of the program's wiring (and of tests), never a static
// initialiser. The process-wide registry `library_open_checks()` must be filled on one thread
// before the first library open; afterwards it is only read, from any thread. A check runs on the
// thread that opens the library, on a connection nobody else can reach yet, and must only read.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "base/command_error.h"
#include "database/sqlite/connection.h"

namespace tamrel::database {

enum class OpenCheckSlot : std::uint8_t {
  questions,
  knowledge,
  canonical_evidence,
  image_set_ownership,
  image_extraction_cache,
  image_processing_integrity,
};

// Every slot in the order the checks run.
inline constexpr std::array<OpenCheckSlot, 6> open_check_order{
    OpenCheckSlot::questions,           OpenCheckSlot::knowledge,
    OpenCheckSlot::canonical_evidence,  OpenCheckSlot::image_set_ownership,
    OpenCheckSlot::image_extraction_cache, OpenCheckSlot::image_processing_integrity};

// Success, or the sentence that refuses the library.
using OpenCheckOutcome = std::expected<void, std::string>;
using OpenCheck = std::function<OpenCheckOutcome(sqlite::Connection& connection, std::int64_t public_schema_version)>;

// Wraps a check that answers a CommandError so that only its message travels on.
OpenCheck keep_message(std::function<Result<void>(sqlite::Connection&)> check);

class OpenCheckRegistry {
 public:
  // Every slot starts with its placeholder.
  OpenCheckRegistry();

  void fill(OpenCheckSlot slot, OpenCheck check);
  // Puts the placeholder back (tests).
  void clear(OpenCheckSlot slot);

  OpenCheckOutcome run(OpenCheckSlot slot, sqlite::Connection& connection, std::int64_t public_schema_version) const;

 private:
  std::array<OpenCheck, open_check_order.size()> checks_;
};

// The registry the program's wiring fills.
OpenCheckRegistry& library_open_checks();

// The fail-closed stand-in of `slot` described above.
OpenCheckOutcome run_open_check_placeholder(OpenCheckSlot slot, sqlite::Connection& connection,
                                            std::int64_t public_schema_version);

// All six slots in order with public schema 30, as the release inspection runs them; the first
// refusal ends the run.
OpenCheckOutcome check_library_entry_content(sqlite::Connection& connection, const OpenCheckRegistry& checks);

}  // namespace tamrel::database
