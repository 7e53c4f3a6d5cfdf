#include "document_canonical/source_locator.h"

#include <algorithm>

#include "document_canonical/canonical_errors.h"
#include "document_canonical/field_checks.h"
#include "document_canonical/text_cleaning.h"

namespace tamrel::document_canonical {
namespace {

constexpr std::size_t max_asset_identity_characters = 160;

template <class T>
void sort_and_remove_repeats(std::vector<T>& values) {
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
}

void append_decimal(std::string& out, std::int64_t value) { json::append_i64(out, value); }

}  // namespace

Result<SourceLocator> normalize_source_locator(SourceUnitKind unit_kind, std::vector<std::int64_t> unit_numbers,
                                               std::optional<std::string> section_label,
                                               std::vector<std::string> asset_ids,
                                               std::optional<TimeRangeMs> time_range_ms) {
  sort_and_remove_repeats(unit_numbers);
  if (unit_numbers.empty() || unit_numbers.front() < 1) {
    return std::unexpected(LocatorError::no_positive_unit_number());
  }
  if (section_label) {
    std::string cleaned = clean_bounded_text(*section_label, max_section_label_characters);
    if (cleaned.empty()) {
      section_label.reset();
    } else {
      *section_label = std::move(cleaned);
    }
  }
  if (asset_ids.size() > max_locator_assets) return std::unexpected(LocatorError::too_many_assets());
  for (std::string& asset_id : asset_ids) {
    asset_id = clean_bounded_text(asset_id, max_asset_identity_characters);
    if (auto valid = validate_document_asset_identity(asset_id); !valid) return std::unexpected(valid.error());
  }
  sort_and_remove_repeats(asset_ids);
  if (time_range_ms && time_range_ms->start >= time_range_ms->end) {
    return std::unexpected(LocatorError::time_range_not_after_start());
  }
  SourceLocator locator;
  locator.unit_kind = unit_kind;
  locator.unit_numbers = std::move(unit_numbers);
  locator.section_label = std::move(section_label);
  locator.asset_ids = std::move(asset_ids);
  locator.time_range_ms = time_range_ms;
  return locator;
}

Result<void> validate_source_locator(const SourceLocator& locator, std::uint64_t unit_count) {
  if (unit_count == 0) return std::unexpected(LocatorError::document_without_units());
  if (locator.unit_numbers.empty()) return std::unexpected(LocatorError::invalid_unit_numbers());
  for (const std::int64_t number : locator.unit_numbers) {
    if (number < 1) return std::unexpected(LocatorError::invalid_unit_numbers());
  }
  for (const std::int64_t number : locator.unit_numbers) {
    if (static_cast<std::uint64_t>(number) > unit_count) {
      return std::unexpected(LocatorError::unit_outside_document());
    }
  }
  if (locator.time_range_ms && locator.time_range_ms->start >= locator.time_range_ms->end) {
    return std::unexpected(LocatorError::time_range_not_after_start());
  }
  if (locator.asset_ids.size() > max_locator_assets) return std::unexpected(LocatorError::too_many_assets());
  for (const std::string& asset_id : locator.asset_ids) {
    if (auto valid = validate_document_asset_identity(asset_id); !valid) return valid;
  }
  return {};
}

void append_generation_window_source(std::string& out, const SourceLocator& locator) {
  out.append(source_unit_kind_word(locator.unit_kind));
  out.push_back(':');
  for (std::size_t i = 0; i < locator.unit_numbers.size(); ++i) {
    if (i > 0) out.push_back(',');
    append_decimal(out, locator.unit_numbers[i]);
  }
  out.append("|time=");
  if (locator.time_range_ms) {
    json::append_u64(out, locator.time_range_ms->start);
    out.push_back('-');
    json::append_u64(out, locator.time_range_ms->end);
  } else {
    out.append("none");
  }
  out.append("|assets=");
  for (std::size_t i = 0; i < locator.asset_ids.size(); ++i) {
    if (i > 0) out.push_back(',');
    out.append(locator.asset_ids[i]);
  }
}

std::string describe_generation_window_source(const SourceLocator& locator) {
  std::string out;
  append_generation_window_source(out, locator);
  return out;
}

json::Value serialize_source_locator(const SourceLocator& locator) {
  json::Array unit_numbers;
  unit_numbers.reserve(locator.unit_numbers.size());
  for (const std::int64_t number : locator.unit_numbers) unit_numbers.emplace_back(json::Value::from_i64(number));
  json::Array asset_ids;
  asset_ids.reserve(locator.asset_ids.size());
  for (const std::string& asset_id : locator.asset_ids) asset_ids.emplace_back(asset_id);
  json::Value time_range;
  if (locator.time_range_ms) {
    time_range = json::Object{{"start", json::Value::from_u64(locator.time_range_ms->start)},
                              {"end", json::Value::from_u64(locator.time_range_ms->end)}};
  }
  return json::Object{
      {"unitKind", json::Value(source_unit_kind_word(locator.unit_kind))},
      {"unitNumbers", json::Value(std::move(unit_numbers))},
      {"sectionLabel", locator.section_label ? json::Value(*locator.section_label) : json::Value()},
      {"assetIds", json::Value(std::move(asset_ids))},
      {"timeRangeMs", std::move(time_range)},
  };
}

void write_source_locator_json(std::string& out, const SourceLocator& locator) { json::encode_into(out, locator); }

std::expected<SourceLocator, json::JsonDecodeError> read_source_locator_json(std::string_view text) {
  return json::decode_text<SourceLocator>(text);
}

std::expected<SourceLocator, json::JsonDecodeError> read_source_locator_value(const json::Value& value) {
  return json::decode<SourceLocator>(value);
}

}  // namespace tamrel::document_canonical
