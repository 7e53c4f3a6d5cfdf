// The property records of Office packages that results carry: the OOXML core properties, the
// word-processing application properties and the custom properties. Read by the property readers
// of the Office package layer; held by the Word variant of the per-format metadata.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "base/json/value.h"

namespace morvane {

struct CoreProperties {
  std::optional<std::string> title;
  std::optional<std::string> subject;
  std::optional<std::string> creator;  // every creator, joined with "; "
  std::optional<std::string> keywords;
  std::optional<std::string> description;
  std::optional<std::string> last_modified_by;
  std::optional<std::string> revision;
  std::optional<std::string> created;
  std::optional<std::string> modified;
  std::optional<std::string> category;
  std::optional<std::string> content_status;
  std::optional<std::string> language;
  std::optional<std::string> identifier;
  std::optional<std::string> version;
  std::optional<std::string> last_printed;

  friend bool operator==(const CoreProperties&, const CoreProperties&) = default;
};

struct DocxAppProperties {
  std::optional<std::string> application;
  std::optional<std::string> app_version;
  std::optional<std::string> template_name;  // "template" in the serialised form
  std::optional<std::int32_t> total_time;
  std::optional<std::int32_t> pages;
  std::optional<std::int32_t> words;
  std::optional<std::int32_t> characters;
  std::optional<std::int32_t> characters_with_spaces;
  std::optional<std::int32_t> lines;
  std::optional<std::int32_t> paragraphs;
  std::optional<std::string> company;
  std::optional<std::int32_t> doc_security;
  std::optional<bool> scale_crop;
  std::optional<bool> links_up_to_date;
  std::optional<bool> shared_doc;
  std::optional<bool> hyperlinks_changed;

  friend bool operator==(const DocxAppProperties&, const DocxAppProperties&) = default;
};

using CustomProperties = std::unordered_map<std::string, tamrel::json::Value>;

}  // namespace morvane
