// Readers of OpenDocument content over a parsed XML tree: text styles and list styles, plain text
// with notes and tables, the package's pictures, frames (formula objects and images) and list
// emission into the internal document. Element names are matched by local name alone; attributes
// by namespace URI and local name, failing that by the qualified name as written.
//
// Every walk is iterative (over the tree's index ranges or with an explicit stack), so the depth
// of a document is bounded only by the tree reader's own limit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "morvane/core/config/extraction_config.h"
#include "morvane/core/error/extraction_error.h"
#include "morvane/core/xml/xml_tree.h"
#include "morvane/core/zip/zip_archive.h"
#include "morvane/extraction/mathml/mathml_to_latex.h"
#include "morvane/types/internal_builder.h"

namespace morvane {

inline constexpr std::string_view kOdfStyleNamespace =
    "urn:oasis:names:tc:opendocument:xmlns:style:1.0";
inline constexpr std::string_view kOdfFoNamespace =
    "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0";
inline constexpr std::string_view kOdfTextNamespace =
    "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
inline constexpr std::string_view kOdfSvgNamespace =
    "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0";
inline constexpr std::string_view kXlinkNamespace = "http://www.w3.org/1999/xlink";

struct OdfTextStyle {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikethrough = false;
  std::optional<std::string> color;
  std::optional<std::string> font_size;

  friend bool operator==(const OdfTextStyle&, const OdfTextStyle&) = default;
};

std::unordered_map<std::string, OdfTextStyle> read_odf_text_styles(const xml::XmlDocument& document,
                                                                   std::uint32_t element);
// List-style name to "numbered".
std::unordered_map<std::string, bool> read_odf_list_styles(const xml::XmlDocument& document,
                                                           std::uint32_t element);

// The plain text of a node: paragraphs and list items as lines, tabs and line breaks as
// characters, notes as "[footnote 1: body]", tables as lines of cells joined by " | ".
std::optional<std::string> collect_odf_text(const xml::XmlDocument& document, std::uint32_t node);
// Trims `text`; when anything is left, appends "\n" (unless `pieces` is empty) and the text.
void append_text_line(std::vector<std::string>& pieces, std::string_view text);
std::vector<std::vector<std::string>> collect_odf_table_rows(const xml::XmlDocument& document,
                                                            std::uint32_t table);
std::vector<std::string> join_row_cells(const std::vector<std::vector<std::string>>& rows);

struct OdfPicture {
  std::vector<std::uint8_t> data;
  std::string format;
};
using OdfPictures = std::unordered_map<std::string, OdfPicture>;
using OdfFormulas = std::unordered_map<std::string, std::string>;

inline constexpr std::uint64_t kMaxOdfPictureBytes = 104'857'600;
inline constexpr std::uint64_t kMaxOdfPicturesTotalBytes = 524'288'000;

// The entries under "Pictures/" by full name: at most 100 MiB of each, 500 MiB in all (more
// fails with ContentTooLarge); entries that are missing, unreadable or empty are left out.
Result<OdfPictures> collect_odf_pictures(ZipArchive& archive);
// The format word for an entry name's extension ("png" for unknown ones).
std::string_view odf_picture_format(std::string_view entry_name);

// Every "*/content.xml" sub-document holding MathML, converted, under its folder name and the
// folder name followed by "/".
Result<OdfFormulas> read_odf_math_objects(ZipArchive& archive, const SecurityLimits& limits,
                                          const MathmlConverter& converter = mathml_document_to_latex);

// A frame's formula object (when the formula map names it) or its images: resolved pictures as
// image elements with their record, unresolved ones as placeholders that name no picture, with
// a warning.
void read_odf_frame_image(const xml::XmlDocument& document, std::uint32_t frame,
                          const OdfPictures& pictures, const OdfFormulas& formulas,
                          InternalDocumentBuilder& builder);

// One list with its items, nested lists and the frames of its paragraphs.
void emit_odf_list(const xml::XmlDocument& document, std::uint32_t list, InternalDocumentBuilder& builder,
                   const std::unordered_map<std::string, bool>& list_styles,
                   const OdfPictures& pictures, const OdfFormulas& formulas);

}  // namespace morvane
