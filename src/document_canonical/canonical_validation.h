// validate_canonical_document decides whether a CanonicalDocument may enter the library. Every
// adapter calls it on the record it built, and persistence calls it once more inside its
// transaction. It reads the record once, in a fixed order of checks (callers and tests depend on
// which check fires first), changes nothing and answers the first failure. Lists are bounded
// before any entry is looked at; ordinals, paths and asset identities go into hash sets as they
// are checked; unit, block and chunk digests are recomputed without copying their texts.
// Pure; any thread.
#pragma once

#include <string_view>

#include "base/command_error.h"
#include "document_canonical/canonical_document.h"
#include "document_canonical/string_view_set.h"

namespace tamrel::document_canonical {

inline constexpr std::size_t max_source_files = 4096;
inline constexpr std::size_t max_units = 100'000;
inline constexpr std::size_t max_blocks = 1'000'000;
inline constexpr std::size_t max_assets = 200'000;
inline constexpr std::size_t max_semantic_chunks = 200'000;

Result<void> validate_canonical_document(const CanonicalDocument& document);

// The identities of the document's assets, viewing the record's own texts.
using AssetIdentitySet = StringViewSet;

// Checks each asset in list order and answers the set of their identities.
Result<AssetIdentitySet> validate_canonical_assets(const CanonicalDocument& document);

// Title, authors, short and long text, attributes.
Result<void> check_canonical_metadata(const CanonicalMetadata& metadata);

// The adapter, extraction and render backends, the extraction mode, the OCR confidence and the
// OCR engine, in that order.
Result<void> check_canonical_document_description(const CanonicalDocument& document);

}  // namespace tamrel::document_canonical
