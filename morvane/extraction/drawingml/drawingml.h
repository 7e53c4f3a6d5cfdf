// DrawingML inside presentation slides, read from a parsed tree: what a graphic frame holds (a
// table with its cell text, or the relationship id of a chart or diagram part), the formatting
// and click hyperlink of a run's properties, and the image relationship and alternative text of a
// picture. Element names are compared by namespace URI and local name.
//
// read_drawing_paragraph is the slide reader's paragraph reader in its least form: runs and text
// fields with their text and formatting, line breaks, and the choice (else fallback) branch of
// alternate content. Office Math needs the part's source text; with an empty source text no
// equation is produced.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "morvane/core/error/extraction_error.h"
#include "morvane/core/xml/xml_tree.h"

namespace morvane {

inline constexpr std::string_view kDrawingMainNamespace =
    "http://schemas.openxmlformats.org/drawingml/2006/main";
inline constexpr std::string_view kRelationshipsNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr std::string_view kDrawingChartNamespace =
    "http://schemas.openxmlformats.org/drawingml/2006/chart";
inline constexpr std::string_view kDrawingDiagramNamespace =
    "http://schemas.openxmlformats.org/drawingml/2006/diagram";
inline constexpr std::string_view kPresentationNamespace =
    "http://schemas.openxmlformats.org/presentationml/2006/main";
inline constexpr std::string_view kDrawingTableUri =
    "http://schemas.openxmlformats.org/drawingml/2006/table";

struct DrawingRunFormat {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikethrough = false;
  std::optional<std::uint32_t> font_size;  // hundredths of a point, as written
  std::string lang;

  friend bool operator==(const DrawingRunFormat&, const DrawingRunFormat&) = default;
};

struct DrawingTextRun {
  std::string text;
  DrawingRunFormat format;
  std::optional<std::string> hyperlink_id;  // relationship id of the run's click hyperlink
  bool line_break = false;
  std::optional<std::string> formula;  // LaTeX of a formula run
  bool display_formula = false;

  friend bool operator==(const DrawingTextRun&, const DrawingTextRun&) = default;
};

struct TableFrame {
  // Rows of cells; a cell is the runs of its text.
  std::vector<std::vector<std::vector<DrawingTextRun>>> rows;
  friend bool operator==(const TableFrame&, const TableFrame&) = default;
};
struct ChartFrame {
  std::string relationship_id;
  std::string text;  // filled by the caller from the chart part
  friend bool operator==(const ChartFrame&, const ChartFrame&) = default;
};
struct DiagramFrame {
  std::string relationship_id;
  std::string text;
  friend bool operator==(const DiagramFrame&, const DiagramFrame&) = default;
};
using GraphicFrameContent = std::variant<TableFrame, ChartFrame, DiagramFrame>;

struct PictureReference {
  std::string embed_id;
  std::vector<std::uint8_t> data;  // empty as returned
  std::optional<std::string> description;
};

Result<std::vector<DrawingTextRun>> read_drawing_paragraph(const xml::XmlDocument& document,
                                                           std::uint32_t paragraph,
                                                           bool line_break,
                                                           std::string_view source_text);

Result<std::optional<GraphicFrameContent>> classify_graphic_frame(const xml::XmlDocument& document,
                                                                  std::uint32_t frame);

// Sets the formatting the run properties carry; returns their click hyperlink's relationship id.
std::optional<std::string> resolve_drawing_relationship(const xml::XmlDocument& document,
                                                        std::uint32_t run_properties,
                                                        DrawingRunFormat& format);

Result<PictureReference> read_picture_reference(const xml::XmlDocument& document,
                                                std::uint32_t picture);

}  // namespace morvane
