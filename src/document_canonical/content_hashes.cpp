#include "document_canonical/content_hashes.h"

#include "base/utf8.h"

namespace tamrel::document_canonical {
namespace {

void append_joined(std::string& out, std::span<const std::string> values, std::string_view separator) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out.append(separator);
    out.append(values[i]);
  }
}

}  // namespace

Digest ContentDigester::block(std::int64_t source_unit_number, std::int64_t block_ordinal, CanonicalBlockRole role,
                              std::string_view text, std::span<const std::string> heading_path,
                              std::span<const std::string> asset_ids) {
  return block(source_unit_number, block_ordinal, canonical_block_role_word(role), text, heading_path, asset_ids);
}

Digest ContentDigester::block(std::int64_t source_unit_number, std::int64_t block_ordinal, std::string_view role_text,
                              std::string_view text, std::span<const std::string> heading_path,
                              std::span<const std::string> asset_ids) {
  prefix_.clear();
  prefix_.append("unit=");
  json::append_i64(prefix_, source_unit_number);
  prefix_.append("|ordinal=");
  json::append_i64(prefix_, block_ordinal);
  prefix_.append("|role=");
  prefix_.append(role_text);
  prefix_.append("|headings=");
  append_joined(prefix_, heading_path, " > ");
  prefix_.append("|assets=");
  append_joined(prefix_, asset_ids, ",");
  prefix_.append("|text=");
  sha256_.update(prefix_);
  sha256_.update(text);
  return sha256_.finish();
}

Digest ContentDigester::chunk(const SourceLocator& source_locator, std::string_view full_text,
                              std::span<const std::string> element_types,
                              std::optional<std::string_view> heading_context) {
  prefix_.clear();
  prefix_.append("locator=");
  append_generation_window_source(prefix_, source_locator);
  prefix_.append("|types=");
  append_joined(prefix_, element_types, ",");
  prefix_.append("|heading=");
  // The heading context is unbounded: it goes to the digest as it is, not through the buffer.
  sha256_.update(prefix_);
  if (heading_context) sha256_.update(*heading_context);
  sha256_.update(std::string_view("|text="));
  sha256_.update(full_text);
  return sha256_.finish();
}

Digest ContentDigester::text(std::string_view text) {
  sha256_.update(text);
  return sha256_.finish();
}

std::string canonical_block_content_hash(std::int64_t source_unit_number, std::int64_t block_ordinal,
                                         CanonicalBlockRole role, std::string_view text,
                                         std::span<const std::string> heading_path,
                                         std::span<const std::string> asset_ids) {
  ContentDigester digester;
  return to_hex(digester.block(source_unit_number, block_ordinal, role, text, heading_path, asset_ids));
}

std::string canonical_block_content_hash(std::int64_t source_unit_number, std::int64_t block_ordinal,
                                         std::string_view role_text, std::string_view text,
                                         std::span<const std::string> heading_path,
                                         std::span<const std::string> asset_ids) {
  ContentDigester digester;
  return to_hex(digester.block(source_unit_number, block_ordinal, role_text, text, heading_path, asset_ids));
}

std::string canonical_unit_fingerprint(const SourceLocator& source_locator, std::string_view full_text,
                                       std::span<const std::string> element_types,
                                       std::optional<std::string_view> heading_context) {
  ContentDigester digester;
  return to_hex(digester.chunk(source_locator, full_text, element_types, heading_context));
}

std::string canonical_full_text_sha256(const CanonicalDocument& document) {
  Sha256 sha256;
  bool first = true;
  for (const CanonicalSourceUnit& unit : document.units) {
    const std::string_view trimmed = utf8::trim_white_space(unit.plain_text);
    if (trimmed.empty()) continue;
    if (!first) sha256.update(std::string_view("\n\n---\n\n"));
    first = false;
    sha256.update(trimmed);
  }
  return to_hex(sha256.finish());
}

}  // namespace tamrel::document_canonical
