// SourceLocator: where derived material (a semantic chunk, a generation window, a topic, an
// evidence selection) lies in its source document, independent of the document's format: a unit
// kind, one or more unit numbers, an optional section label, the visual assets that belong to it
// and, for timed media, a time range in milliseconds.
//
// Locators are built through normalize_source_locator and checked against their document through
// validate_source_locator; the two are different operations (only normalisation sorts and
// removes repeats). The JSON form always has the five keys "unitKind", "unitNumbers",
// "sectionLabel", "assetIds", "timeRangeMs" in that order, absent values as null, and the same
// bytes whether written into a JSON value or straight into text. The reader takes an object only.
// Pure; any thread.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/command_error.h"
#include "base/json/json.h"
#include "document_canonical/json_words.h"
#include "document_canonical/source_unit_kind.h"

namespace tamrel::document_canonical {

struct TimeRangeMs {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  friend bool operator==(const TimeRangeMs&, const TimeRangeMs&) = default;
};

struct SourceLocator {
  SourceUnitKind unit_kind = SourceUnitKind::Page;
  std::vector<std::int64_t> unit_numbers;
  std::optional<std::string> section_label;
  std::vector<std::string> asset_ids;
  std::optional<TimeRangeMs> time_range_ms;
  friend bool operator==(const SourceLocator&, const SourceLocator&) = default;
};

inline constexpr std::size_t max_locator_assets = 256;
inline constexpr std::size_t max_section_label_characters = 500;

// Sorts the unit numbers and removes repeats (none left, or one below 1, is refused); cleans the
// section label to 500 characters (empty means none); refuses more than 256 asset identities
// (counted as given, before cleaning); cleans each identity to 160 characters and checks it;
// sorts the identities by bytes and removes repeats; refuses a time range that does not end
// after it starts.
Result<SourceLocator> normalize_source_locator(SourceUnitKind unit_kind, std::vector<std::int64_t> unit_numbers,
                                               std::optional<std::string> section_label,
                                               std::vector<std::string> asset_ids,
                                               std::optional<TimeRangeMs> time_range_ms);

// Checks a locator against a document of `unit_count` units. Order and repeats are not checked.
Result<void> validate_source_locator(const SourceLocator& locator, std::uint64_t unit_count);

// The locator's stable identity text, "page:7,8,9|time=none|assets=a,b": the kind's word, ":",
// the unit numbers joined by ",", "|time=", start "-" end or "none", "|assets=", the asset
// identities joined by ",". The section label is not part of it.
std::string describe_generation_window_source(const SourceLocator& locator);
// The same text appended to `out`.
void append_generation_window_source(std::string& out, const SourceLocator& locator);

json::Value serialize_source_locator(const SourceLocator& locator);
// Appends the compact JSON text of the locator to `out`.
void write_source_locator_json(std::string& out, const SourceLocator& locator);

// "unitKind" and "unitNumbers" are required; "sectionLabel" and "timeRangeMs" may be missing or
// null; a missing "assetIds" is an empty list; unknown and repeated keys are refused, and so is
// any JSON type other than an object.
std::expected<SourceLocator, json::JsonDecodeError> read_source_locator_json(std::string_view text);
std::expected<SourceLocator, json::JsonDecodeError> read_source_locator_value(const json::Value& value);

constexpr auto describe_json(json::For<TimeRangeMs>) {
  return json::record<TimeRangeMs>("TimeRangeMs", json::required("start", &TimeRangeMs::start),
                                   json::required("end", &TimeRangeMs::end));
}

}  // namespace tamrel::document_canonical

// Declared before SourceLocator's description names it, so its fields pick these codecs.
template <>
struct tamrel::json::Codec<tamrel::document_canonical::TimeRangeMs>
    : tamrel::document_canonical::ObjectOnlyCodec<tamrel::document_canonical::TimeRangeMs> {};

namespace tamrel::document_canonical {

constexpr auto describe_json(json::For<SourceLocator>) {
  return json::record<SourceLocator>("SourceLocator", json::required("unitKind", &SourceLocator::unit_kind),
                                     json::required("unitNumbers", &SourceLocator::unit_numbers),
                                     json::optional("sectionLabel", &SourceLocator::section_label),
                                     json::defaulted("assetIds", &SourceLocator::asset_ids),
                                     json::optional("timeRangeMs", &SourceLocator::time_range_ms));
}

}  // namespace tamrel::document_canonical

template <>
struct tamrel::json::Codec<tamrel::document_canonical::SourceLocator>
    : tamrel::document_canonical::ObjectOnlyCodec<tamrel::document_canonical::SourceLocator> {};
