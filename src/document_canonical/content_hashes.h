// The stable content hashes of canonical content: of a block, of a semantic chunk, and of a
// whole document's text. Each is the SHA-256 of a UTF-8 text, written as 64 lower-case hex
// digits; numbers in the hashed texts are decimal, lists are joined without spaces.
//   block:     "unit=" N "|ordinal=" O "|role=" R "|headings=" H1 " > " H2 "|assets=" A1 "," A2
//              "|text=" text
//   chunk:     "locator=" <describe_generation_window_source> "|types=" T1 "," T2
//              "|heading=" heading context (nothing when absent) "|text=" full_text
//   full text: the trimmed non-empty unit texts joined by LF LF "---" LF LF.
// The texts are fed to the digest in pieces; a long block text is never copied.
// The free functions may be called from any thread; a ContentDigester belongs to one thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/hash.h"
#include "document_canonical/block_role.h"
#include "document_canonical/canonical_document.h"
#include "document_canonical/source_locator.h"

namespace tamrel::document_canonical {

using Digest = std::array<std::uint8_t, 32>;

std::string canonical_block_content_hash(std::int64_t source_unit_number, std::int64_t block_ordinal,
                                         CanonicalBlockRole role, std::string_view text,
                                         std::span<const std::string> heading_path,
                                         std::span<const std::string> asset_ids);
// The same hash with the role as its stored text, which need not be a canonical role word (the
// repair of stored block hashes reads it from the row).
std::string canonical_block_content_hash(std::int64_t source_unit_number, std::int64_t block_ordinal,
                                         std::string_view role_text, std::string_view text,
                                         std::span<const std::string> heading_path,
                                         std::span<const std::string> asset_ids);

// The chunk content hash; an absent and an empty heading context hash alike.
std::string canonical_unit_fingerprint(const SourceLocator& source_locator, std::string_view full_text,
                                       std::span<const std::string> element_types,
                                       std::optional<std::string_view> heading_context);

std::string canonical_full_text_sha256(const CanonicalDocument& document);

// One SHA-256 context and one prefix buffer reused for many digests, so that hashing a
// million short blocks costs little more than their bytes.
class ContentDigester {
 public:
  Digest block(std::int64_t source_unit_number, std::int64_t block_ordinal, CanonicalBlockRole role,
               std::string_view text, std::span<const std::string> heading_path,
               std::span<const std::string> asset_ids);
  Digest block(std::int64_t source_unit_number, std::int64_t block_ordinal, std::string_view role_text,
               std::string_view text, std::span<const std::string> heading_path,
               std::span<const std::string> asset_ids);
  Digest chunk(const SourceLocator& source_locator, std::string_view full_text,
               std::span<const std::string> element_types, std::optional<std::string_view> heading_context);
  Digest text(std::string_view text);

 private:
  Sha256 sha256_;
  std::string prefix_;
};

}  // namespace tamrel::document_canonical
