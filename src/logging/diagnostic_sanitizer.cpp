#include "logging/diagnostic_sanitizer.h"

#include <algorithm>
#include <array>
#include <optional>

#include <fmt/format.h>

#include "base/utf8.h"

namespace tamrel {

namespace {

constexpr std::array<std::string_view, 13> kSensitiveWords = {
    "authorization", "apikey",       "credential", "password",   "prompt",
    "completion",    "requestbody",  "responsebody", "secret",   "token",
    "qrcontents",    "documenttext", "cardcontent",
};

// Token counts stay visible although their names contain a sensitive word.
constexpr std::array<std::string_view, 10> kTokenCountNames = {
    "totaltokens",      "prompttokens",     "sourcetokens",       "tokenestimate",
    "reasoningtokens",  "completiontokens", "cachewritetokens",   "cachedprompttokens",
    "estimatedjobtokens", "contextwindowtokens",
};

// A free-text word that is one of these names the credential that follows it.
constexpr std::array<std::string_view, 8> kCredentialKeywords = {
    "apikey",     "secret",      "password",     "credential",
    "accesstoken", "bearertoken", "refreshtoken", "authorization",
};

// Prefixes of provider API keys: OpenAI-style secret keys and Google API keys.
constexpr std::array<std::string_view, 2> kProviderKeyPrefixes = {"sk-", "AIza"};

// Punctuation around a free-text token that is kept around its replaced core.
constexpr std::string_view kTokenTrimCharacters = "\"'(),;[]";

constexpr std::size_t kJsonWebTokenPartMinimum = 8;

template <std::size_t N>
bool is_one_of(std::string_view text, const std::array<std::string_view, N>& words) {
  return std::find(words.begin(), words.end(), text) != words.end();
}

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_ignoring_ascii_case(std::string_view text, std::string_view lower_word) {
  return text.size() == lower_word.size() &&
         std::equal(text.begin(), text.end(), lower_word.begin(),
                    [](char a, char b) { return ascii_lower(a) == b; });
}

bool is_ascii_white_space(unsigned char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

// Length in bytes of the white-space character at `offset`, or 0 when there is none there.
std::size_t white_space_length_at(std::string_view text, std::size_t offset) {
  const auto lead = static_cast<unsigned char>(text[offset]);
  if (lead < 0x80) return is_ascii_white_space(lead) ? 1 : 0;
  std::size_t next = offset;
  if (!utf8::decode_next(text, next)) return 0;
  return utf8::is_white_space_only(text.substr(offset, next - offset)) ? next - offset : 0;
}

bool is_json_web_token_part(std::string_view part) {
  return part.size() >= kJsonWebTokenPartMinimum &&
         std::all_of(part.begin(), part.end(), [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '-';
         });
}

bool has_json_web_token_shape(std::string_view core) {
  const std::size_t first = core.find('.');
  if (first == std::string_view::npos) return false;
  const std::size_t second = core.find('.', first + 1);
  if (second == std::string_view::npos || core.find('.', second + 1) != std::string_view::npos) {
    return false;
  }
  return is_json_web_token_part(core.substr(0, first)) &&
         is_json_web_token_part(core.substr(first + 1, second - first - 1)) &&
         is_json_web_token_part(core.substr(second + 1));
}

// Writes the output of one free-text token and updates the count of tokens still to blank.
class TokenRedactor {
 public:
  explicit TokenRedactor(std::string& out) : out_(out) {}

  void add(std::string_view token) {
    const std::size_t begin = token.find_first_not_of(kTokenTrimCharacters);
    const std::size_t end =
        begin == std::string_view::npos ? begin : token.find_last_not_of(kTokenTrimCharacters) + 1;
    const std::string_view core =
        begin == std::string_view::npos ? std::string_view() : token.substr(begin, end - begin);
    const std::string_view before = core.empty() ? token : token.substr(0, begin);
    const std::string_view after = core.empty() ? std::string_view() : token.substr(end);
    const auto replace_core = [&](std::string_view key_or_empty, bool as_assignment) {
      out_.append(before);
      if (as_assignment) {
        out_.append(key_or_empty);
        out_.push_back('=');
      }
      out_.append(kDiagnosticRedacted);
      out_.append(after);
    };

    if (pending_ > 0) {
      --pending_;
      if (core.empty()) {
        out_.append(kDiagnosticRedacted);
      } else {
        replace_core({}, false);
      }
      return;
    }
    const bool provider_key = std::any_of(kProviderKeyPrefixes.begin(), kProviderKeyPrefixes.end(),
                                          [&](std::string_view p) { return core.starts_with(p); });
    if (provider_key || has_json_web_token_shape(core)) {
      replace_core({}, false);
      return;
    }
    const std::size_t equals = core.find('=');
    if (equals != std::string_view::npos && is_sensitive_diagnostic_key(core.substr(0, equals))) {
      const std::string_view key = core.substr(0, equals);
      const std::string_view value = core.substr(equals + 1);
      replace_core(key, true);
      pending_ = equals_ignoring_ascii_case(key, "authorization") &&
                         (equals_ignoring_ascii_case(value, "basic") ||
                          equals_ignoring_ascii_case(value, "bearer"))
                     ? 1
                     : 0;
      return;
    }
    const std::string_view key = core.substr(0, core.find_last_not_of(':') + 1);
    if ((core.ends_with(':') && is_sensitive_diagnostic_key(key)) ||
        is_one_of(normalize_diagnostic_key(key), kCredentialKeywords)) {
      replace_core(key, true);
      pending_ = equals_ignoring_ascii_case(key, "authorization") ? 2 : 1;
      return;
    }
    out_.append(token);
    pending_ = equals_ignoring_ascii_case(core, "basic") || equals_ignoring_ascii_case(core, "bearer")
                   ? 1
                   : 0;
  }

 private:
  std::string& out_;
  int pending_ = 0;
};

}  // namespace

std::string truncate_diagnostic_text(std::string_view text, std::size_t max_characters) {
  const std::size_t count = utf8::count_scalars(text);
  if (count <= max_characters) return std::string(text);
  std::string out(utf8::prefix_scalars(text, max_characters));
  fmt::format_to(std::back_inserter(out), "\u2026 [truncated {} characters]", count - max_characters);
  return out;
}

std::string normalize_diagnostic_key(std::string_view key) {
  std::string out;
  out.reserve(key.size());
  for (const char c : key) {
    if (c != '-' && c != '_') out.push_back(ascii_lower(c));
  }
  return out;
}

bool is_sensitive_diagnostic_key(std::string_view key) {
  const std::string normalized = normalize_diagnostic_key(key);
  return std::any_of(kSensitiveWords.begin(), kSensitiveWords.end(), [&](std::string_view word) {
    return normalized.find(word) != std::string::npos;
  });
}

bool is_redacted_diagnostic_field(std::string_view key, const json::Value& value) {
  if (!is_sensitive_diagnostic_key(key)) return false;
  if ((value.is_number() || value.is_null()) &&
      is_one_of(normalize_diagnostic_key(key), kTokenCountNames)) {
    return false;
  }
  return true;
}

json::Value bound_diagnostic_value(const json::Value& value, std::size_t depth) {
  if (depth >= kDiagnosticMaximumDepth) return json::Value(kDiagnosticDepthReached);
  if (const std::string* text = value.if_string()) {
    return json::Value(redact_diagnostic_text(
        truncate_diagnostic_text(to_valid_diagnostic_text(*text), kDiagnosticStringCharacters)));
  }
  if (const json::Array* items = value.if_array()) {
    json::Array out;
    const std::size_t kept = std::min(items->size(), kDiagnosticItemsPerContainer);
    out.reserve(kept);
    for (std::size_t i = 0; i < kept; ++i) out.push_back(bound_diagnostic_value((*items)[i], depth + 1));
    return json::Value(std::move(out));
  }
  if (const json::Object* members = value.if_object()) {
    json::Object out;
    std::size_t visited = 0;
    for (const auto& [key, member] : *members) {
      if (visited++ == kDiagnosticItemsPerContainer) break;
      json::Value bounded = is_redacted_diagnostic_field(key, member)
                                ? json::Value(kDiagnosticRedacted)
                                : bound_diagnostic_value(member, depth + 1);
      // Two names equal after cutting: the later value takes the earlier position.
      out.insert_or_assign(
          truncate_diagnostic_text(to_valid_diagnostic_text(key), kDiagnosticKeyCharacters),
          std::move(bounded));
    }
    return json::Value(std::move(out));
  }
  return value;
}

std::string redact_diagnostic_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  TokenRedactor redactor(out);
  std::size_t offset = 0;
  while (offset < text.size()) {
    std::size_t space = 0;
    while (offset < text.size() && (space = white_space_length_at(text, offset)) > 0) offset += space;
    if (offset == text.size()) break;
    std::size_t end = offset;
    while (end < text.size() && white_space_length_at(text, end) == 0) {
      std::size_t next = end;
      utf8::decode_next(text, next);
      end = next;
    }
    if (!out.empty()) out.push_back(' ');
    redactor.add(text.substr(offset, end - offset));
    offset = end;
  }
  return out;
}

std::string to_valid_diagnostic_text(std::string_view text) {
  // The application's one lossy rule: one U+FFFD per maximal ill-formed subpart.
  std::string out;
  out.reserve(text.size() + 8);
  utf8::append_lossy(out, text);
  return out;
}

}  // namespace tamrel
