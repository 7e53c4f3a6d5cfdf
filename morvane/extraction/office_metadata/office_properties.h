// Document properties of Office packages: the OOXML core properties (docProps/core.xml), the
// three application-property records (docProps/app.xml), the custom properties
// (docProps/custom.xml) and the OpenDocument metadata (meta.xml), each read from an open package
// archive. A package without the part gives the empty record; a part that cannot be read fails
// with "Failed to read <part>: ", one that does not parse (a document type declaration included)
// with "Failed to parse <part>: " and the XML reader's text. Nothing is logged or recorded.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/json/value.h"
#include "morvane/core/error/extraction_error.h"
#include "morvane/core/xml/xml_tree.h"
#include "morvane/core/zip/zip_archive.h"
#include "morvane/types/office_property_records.h"

namespace morvane {

struct PptxAppProperties {
  std::optional<std::string> application;
  std::optional<std::string> app_version;
  std::optional<std::int32_t> total_time;
  std::optional<std::string> company;
  std::optional<std::int32_t> doc_security;
  std::optional<bool> scale_crop;
  std::optional<bool> links_up_to_date;
  std::optional<bool> shared_doc;
  std::optional<bool> hyperlinks_changed;
  std::optional<std::int32_t> slides;
  std::optional<std::int32_t> notes;
  std::optional<std::int32_t> hidden_slides;
  std::optional<std::int32_t> mm_clips;
  std::optional<std::string> presentation_format;
  std::vector<std::string> slide_titles;

  friend bool operator==(const PptxAppProperties&, const PptxAppProperties&) = default;
};

struct XlsxAppProperties {
  std::optional<std::string> application;
  std::optional<std::string> app_version;
  std::optional<std::int32_t> doc_security;
  std::optional<bool> scale_crop;
  std::optional<bool> links_up_to_date;
  std::optional<bool> shared_doc;
  std::optional<bool> hyperlinks_changed;
  std::optional<std::string> company;
  std::vector<std::string> worksheet_titles;

  friend bool operator==(const XlsxAppProperties&, const XlsxAppProperties&) = default;
};


struct OdfMetaProperties {
  std::optional<std::string> title;
  std::optional<std::string> subject;
  std::optional<std::string> creator;
  std::optional<std::string> initial_creator;
  std::optional<std::string> keyword;
  std::optional<std::string> description;
  std::optional<std::string> date;
  std::optional<std::string> creation_date;
  std::optional<std::string> language;
  std::optional<std::string> generator;
  std::optional<std::string> editing_duration;
  std::optional<std::string> editing_cycles;
  std::optional<std::int32_t> page_count;
  std::optional<std::int32_t> word_count;
  std::optional<std::int32_t> character_count;
  std::optional<std::int32_t> paragraph_count;
  std::optional<std::int32_t> table_count;
  std::optional<std::int32_t> image_count;

  friend bool operator==(const OdfMetaProperties&, const OdfMetaProperties&) = default;
};

Result<CoreProperties> read_core_properties(ZipArchive& archive);
Result<DocxAppProperties> read_docx_app_properties(ZipArchive& archive);
Result<PptxAppProperties> read_presentation_app_properties(ZipArchive& archive);
Result<XlsxAppProperties> read_spreadsheet_app_properties(ZipArchive& archive);
Result<CustomProperties> read_custom_properties(ZipArchive& archive);
Result<OdfMetaProperties> read_odf_meta(ZipArchive& archive);
// Opens the spreadsheet file itself and maps its meta.xml to the well-known keys.
Result<std::unordered_map<std::string, std::string>> read_ods_metadata_map(
    const std::filesystem::path& path);

// The titles of TitlesOfParts selected by the HeadingPairs entry whose lower-cased name holds
// `heading_word` (every non-empty title when no pair is usable).
std::vector<std::string> part_titles_for_heading(const xml::XmlDocument& document,
                                                 std::uint32_t root, std::string_view heading_word);

// The four document-security bits by name, in bit order.
std::array<std::pair<std::string_view, bool>, 4> doc_security_flags(std::int32_t value);

std::optional<tamrel::json::Value> parse_custom_property_value(const xml::XmlDocument& document,
                                                               std::uint32_t property);
std::optional<tamrel::json::Value> parse_variant_scalar(const xml::XmlDocument& document,
                                                        std::string_view local_name,
                                                        std::uint32_t element);
tamrel::json::Value parse_variant_vector(const xml::XmlDocument& document, std::uint32_t vector);

}  // namespace morvane
