#include "morvane/extraction/drawingml/drawingml.h"

#include <limits>

namespace morvane {
namespace {

using xml::kNoNode;
using xml::XmlDocument;
using xml::XmlNodeKind;

// The first element of the subtree of `top` (itself included) that `matches`, or kNoNode.
template <class Match>
std::uint32_t find_in_subtree(const XmlDocument& document, std::uint32_t top, Match matches) {
  for (std::uint32_t i = top; i < document.node(top).subtree_end; ++i) {
    if (document.node(i).kind == XmlNodeKind::Element && matches(i)) return i;
  }
  return kNoNode;
}

std::uint32_t first_child(const XmlDocument& document, std::uint32_t parent, std::string_view ns,
                          std::string_view local_name) {
  for (std::uint32_t child = document.node(parent).first_child; child != kNoNode;
       child = document.node(child).next_sibling) {
    if (document.is_element(child, ns, local_name)) return child;
  }
  return kNoNode;
}

// A relationship id: the attribute in the relationships namespace, else one written literally
// as `fallback` without a namespace.
std::optional<std::string> relationship_id(const XmlDocument& document, std::uint32_t element,
                                           std::string_view local_name, std::string_view fallback) {
  if (const auto* a = document.attribute(element, kRelationshipsNamespace, local_name)) return a->value;
  if (const auto* a = document.plain_attribute(element, fallback)) return a->value;
  return std::nullopt;
}

bool true_flag(std::string_view value) {
  if (value == "1") return true;
  if (value.size() != 4) return false;
  for (std::size_t i = 0; i < 4; ++i) {
    char c = value[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != "true"[i]) return false;
  }
  return true;
}

std::optional<std::uint32_t> parse_u32(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

// The run or text field `run` as a text run.
DrawingTextRun text_run(const XmlDocument& document, std::uint32_t run) {
  DrawingTextRun out;
  const std::uint32_t properties = first_child(document, run, kDrawingMainNamespace, "rPr");
  if (properties != kNoNode) {
    out.hyperlink_id = resolve_drawing_relationship(document, properties, out.format);
  }
  const std::uint32_t text = first_child(document, run, kDrawingMainNamespace, "t");
  if (text != kNoNode) out.text = std::string(document.first_child_text(text).value_or(""));
  return out;
}

DrawingTextRun line_break_run() {
  DrawingTextRun line;
  line.text = "\n";
  line.line_break = true;
  return line;
}

// Appends the run, text field or line break `child` is; other children add nothing.
void append_run(const XmlDocument& document, std::uint32_t child, std::vector<DrawingTextRun>& runs) {
  if (document.is_element(child, kDrawingMainNamespace, "r") ||
      document.is_element(child, kDrawingMainNamespace, "fld")) {
    runs.push_back(text_run(document, child));
  } else if (document.is_element(child, kDrawingMainNamespace, "br")) {
    runs.push_back(line_break_run());
  }
}

// The runs directly under `container` (a branch of alternate content).
void read_runs(const XmlDocument& document, std::uint32_t container, std::vector<DrawingTextRun>& runs) {
  for (std::uint32_t child = document.node(container).first_child; child != kNoNode;
       child = document.node(child).next_sibling) {
    append_run(document, child, runs);
  }
}

}  // namespace

Result<std::vector<DrawingTextRun>> read_drawing_paragraph(const XmlDocument& document,
                                                           std::uint32_t paragraph,
                                                           bool line_break,
                                                           std::string_view source_text) {
  // Equations are cut out of the source text by position; there is none to cut from here.
  (void)source_text;
  std::vector<DrawingTextRun> runs;
  for (std::uint32_t child = document.node(paragraph).first_child; child != kNoNode;
       child = document.node(child).next_sibling) {
    const auto& node = document.node(child);
    if (node.kind != XmlNodeKind::Element) continue;
    if (node.local_name == "AlternateContent") {
      std::vector<DrawingTextRun> branch;
      for (const std::string_view name : {"Choice", "Fallback"}) {
        for (std::uint32_t part = node.first_child; part != kNoNode && branch.empty();
             part = document.node(part).next_sibling) {
          if (document.node(part).kind == XmlNodeKind::Element &&
              document.node(part).local_name == name) {
            read_runs(document, part, branch);
            break;
          }
        }
        if (!branch.empty()) break;
      }
      runs.insert(runs.end(), branch.begin(), branch.end());
      continue;
    }
    append_run(document, child, runs);
  }
  if (line_break && !runs.empty()) runs.push_back(line_break_run());
  return runs;
}

Result<std::optional<GraphicFrameContent>> classify_graphic_frame(const XmlDocument& document,
                                                                  std::uint32_t frame) {
  const std::uint32_t data = find_in_subtree(document, frame, [&](std::uint32_t i) {
    return document.is_element(i, kDrawingMainNamespace, "graphicData");
  });
  if (data == kNoNode) return std::nullopt;
  const auto* uri = document.plain_attribute(data, "uri");
  if (uri == nullptr) return std::nullopt;
  if (uri->value == kDrawingTableUri) {
    const std::uint32_t table = first_child(document, data, kDrawingMainNamespace, "tbl");
    if (table == kNoNode) return std::nullopt;
    TableFrame content;
    for (std::uint32_t row = document.node(table).first_child; row != kNoNode;
         row = document.node(row).next_sibling) {
      if (!document.is_element(row, kDrawingMainNamespace, "tr")) continue;
      auto& cells = content.rows.emplace_back();
      for (std::uint32_t cell = document.node(row).first_child; cell != kNoNode;
           cell = document.node(cell).next_sibling) {
        if (!document.is_element(cell, kDrawingMainNamespace, "tc")) continue;
        auto& runs = cells.emplace_back();
        const std::uint32_t body = first_child(document, cell, kDrawingMainNamespace, "txBody");
        if (body == kNoNode) continue;
        for (std::uint32_t p = document.node(body).first_child; p != kNoNode;
             p = document.node(p).next_sibling) {
          if (!document.is_element(p, kDrawingMainNamespace, "p")) continue;
          auto paragraph = read_drawing_paragraph(document, p, false, {});
          if (!paragraph) return std::unexpected(std::move(paragraph.error()));
          runs.insert(runs.end(), paragraph->begin(), paragraph->end());
        }
      }
    }
    return GraphicFrameContent(std::move(content));
  }
  if (uri->value == kDrawingChartNamespace) {
    const std::uint32_t chart = first_child(document, data, kDrawingChartNamespace, "chart");
    if (chart == kNoNode) return std::nullopt;
    auto id = relationship_id(document, chart, "id", "r:id");
    if (!id) return std::nullopt;
    return GraphicFrameContent(ChartFrame{std::move(*id), {}});
  }
  if (uri->value == kDrawingDiagramNamespace) {
    const std::uint32_t ids = first_child(document, data, kDrawingDiagramNamespace, "relIds");
    if (ids == kNoNode) return std::nullopt;
    auto id = relationship_id(document, ids, "dm", "r:dm");
    if (!id) return std::nullopt;
    return GraphicFrameContent(DiagramFrame{std::move(*id), {}});
  }
  return std::nullopt;
}

std::optional<std::string> resolve_drawing_relationship(const XmlDocument& document,
                                                        std::uint32_t run_properties,
                                                        DrawingRunFormat& format) {
  const auto get = [&](std::string_view name) {
    return document.attribute_by_local_name(run_properties, name);
  };
  if (const auto* a = get("b")) format.bold = true_flag(a->value);
  if (const auto* a = get("i")) format.italic = true_flag(a->value);
  if (const auto* a = get("u")) format.underline = a->value != "none";
  if (const auto* a = get("strike")) {
    format.strikethrough = a->value == "sngStrike" || a->value == "dblStrike";
  }
  if (const auto* a = get("sz")) format.font_size = parse_u32(a->value);
  if (const auto* a = get("lang")) format.lang = a->value;
  const std::uint32_t link = first_child(document, run_properties, kDrawingMainNamespace, "hlinkClick");
  if (link == kNoNode) return std::nullopt;
  return relationship_id(document, link, "id", "r:id");
}

Result<PictureReference> read_picture_reference(const XmlDocument& document, std::uint32_t picture) {
  const std::uint32_t blip = find_in_subtree(document, picture, [&](std::uint32_t i) {
    return document.is_element(i, kDrawingMainNamespace, "blip");
  });
  if (blip == kNoNode) return std::unexpected(ExtractionError::parsing("Image blip not found"));
  auto embed = relationship_id(document, blip, "embed", "r:embed");
  if (!embed) return std::unexpected(ExtractionError::parsing("Image embed attribute not found"));
  PictureReference reference;
  reference.embed_id = std::move(*embed);
  std::uint32_t properties = find_in_subtree(document, picture, [&](std::uint32_t i) {
    return document.is_element(i, kPresentationNamespace, "cNvPr");
  });
  if (properties == kNoNode) {
    properties = find_in_subtree(document, picture, [&](std::uint32_t i) {
      const std::uint32_t parent = document.node(i).parent;
      return document.node(i).local_name == "cNvPr" && parent != kNoNode &&
             document.node(parent).local_name == "nvPicPr";
    });
  }
  if (properties != kNoNode) {
    const auto* description = document.plain_attribute(properties, "descr");
    if (description != nullptr && !description->value.empty()) {
      reference.description = description->value;
    }
  }
  return reference;
}

}  // namespace morvane
