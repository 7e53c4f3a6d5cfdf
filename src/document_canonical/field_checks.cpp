#include "document_canonical/field_checks.h"

#include <array>
#include <cstring>

#include "base/utf8.h"
#include "document_canonical/canonical_errors.h"
#include "document_canonical/unicode_text.h"

namespace tamrel::document_canonical {
namespace {

constexpr std::size_t max_media_type_characters = 160;
constexpr std::size_t max_path_characters = 1024;
constexpr std::size_t max_headings = 64;
constexpr std::size_t max_heading_characters = 500;
constexpr std::size_t max_attributes = 64;
constexpr std::size_t max_attribute_key_characters = 120;
constexpr std::size_t max_attribute_value_characters = 2000;
constexpr std::size_t max_asset_identity_characters = 160;

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool is_asset_identity_character(char c) {
  return is_ascii_letter(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '/' || c == ':' || c == '_';
}

}  // namespace

namespace {

// A text of n bytes holds at most n characters, so within the limit by bytes needs no count.
Result<std::size_t> check_text(std::string_view text, std::size_t max_characters, bool may_be_blank,
                               Counting counting) {
  if (!may_be_blank && !has_non_white_space(text)) return std::unexpected(CanonicalError::text_field());
  if (text.size() > max_characters) counting = Counting::Count;
  const TextScan scan = scan_text(text, ControlPolicy::AllowTabAndLineFeed, counting);
  if (!scan.acceptable || (counting == Counting::Count && scan.characters > max_characters)) {
    return std::unexpected(CanonicalError::text_field());
  }
  return scan.characters;
}

}  // namespace

Result<std::size_t> check_counted_canonical_text(std::string_view text, std::size_t max_characters, bool may_be_blank) {
  return check_text(text, max_characters, may_be_blank, Counting::Count);
}

Result<void> check_canonical_text(std::string_view text, std::size_t max_characters, bool may_be_blank) {
  auto checked = check_text(text, max_characters, may_be_blank, Counting::Skip);
  if (!checked) return std::unexpected(std::move(checked.error()));
  return {};
}

constexpr std::array<bool, 256> hex_digits = [] {
  std::array<bool, 256> table{};
  for (const char c : std::string_view("0123456789abcdefABCDEF")) table[static_cast<unsigned char>(c)] = true;
  return table;
}();

bool is_hexadecimal(std::string_view text, std::size_t length) {
  if (text.size() != length) return false;
  // Without an early exit the loop has no branch to mispredict on mixed digits and letters.
  bool all_hex = true;
  for (const char c : text) all_hex &= hex_digits[static_cast<unsigned char>(c)];
  return all_hex;
}

Result<void> check_sha256_identity(std::string_view text) {
  if (!is_hexadecimal(text, 64)) return std::unexpected(CanonicalError::sha256_identity());
  return {};
}

Result<void> check_media_type(std::string_view text) {
  const TextScan scan = scan_text(text, ControlPolicy::RefuseAll);
  if (!scan.acceptable || scan.characters == 0 || scan.characters > max_media_type_characters ||
      text.find('/') == std::string_view::npos) {
    return std::unexpected(CanonicalError::media_type());
  }
  return {};
}

Result<void> check_managed_relative_path(std::string_view text) {
  if (text.empty() || !utf8::is_valid(text) || text.find('\0') != std::string_view::npos ||
      utf8::count_scalars(text) > max_path_characters) {
    return std::unexpected(CanonicalError::managed_path());
  }
  if (is_separator(text.front())) return std::unexpected(CanonicalError::managed_path());
  if (text.size() >= 2 && is_ascii_letter(text[0]) && text[1] == ':') {
    return std::unexpected(CanonicalError::managed_path());
  }
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = start;
    while (end < text.size() && !is_separator(text[end])) ++end;
    if (text.substr(start, end - start) == "..") return std::unexpected(CanonicalError::managed_path());
    start = end + 1;
  }
  return {};
}

Result<void> check_heading_ancestors(std::span<const std::string> headings) {
  if (headings.size() > max_headings) return std::unexpected(CanonicalError::too_many_headings());
  for (const std::string& heading : headings) {
    if (auto checked = check_canonical_text(heading, max_heading_characters, false); !checked) return checked;
  }
  return {};
}

Result<void> check_adapter_attributes(const std::map<std::string, std::string>& attributes) {
  if (attributes.size() > max_attributes) return std::unexpected(CanonicalError::too_many_attributes());
  for (const auto& [key, value] : attributes) {
    if (auto checked = check_canonical_text(key, max_attribute_key_characters, false); !checked) return checked;
    if (auto checked = check_canonical_text(value, max_attribute_value_characters, true); !checked) {
      return checked;
    }
  }
  return {};
}

Result<void> validate_document_asset_identity(std::string_view text) {
  if (text.empty() || text.size() > max_asset_identity_characters) {
    return std::unexpected(invalid_document_asset_identity());
  }
  for (const char c : text) {
    if (!is_asset_identity_character(c)) return std::unexpected(invalid_document_asset_identity());
  }
  return {};
}

bool equals_lower_hex(std::string_view text, std::span<const unsigned char, 32> digest) {
  static constexpr char digits[] = "0123456789abcdef";
  if (text.size() != 64) return false;
  char expected[64];
  for (std::size_t i = 0; i < 32; ++i) {
    expected[2 * i] = digits[digest[i] >> 4];
    expected[2 * i + 1] = digits[digest[i] & 0x0F];
  }
  return std::memcmp(expected, text.data(), 64) == 0;
}

}  // namespace tamrel::document_canonical
