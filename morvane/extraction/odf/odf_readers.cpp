#include "morvane/extraction/odf/odf_readers.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "base/utf8.h"
#include "morvane/extraction/office/office_package.h"
#include "morvane/extraction/office_metadata/element_lookup.h"
#include "morvane/types/image_kind.h"

namespace morvane {
namespace {

using xml::kNoNode;
using xml::XmlDocument;
using xml::XmlNodeKind;

bool is_named(const XmlDocument& document, std::uint32_t index, std::string_view local_name) {
  const auto& node = document.node(index);
  return node.kind == XmlNodeKind::Element && node.local_name == local_name;
}

// The style containers' children named `local_name`, in document order.
template <class Visit>
void for_each_styled(const XmlDocument& document, std::uint32_t element, std::string_view local_name,
                     Visit visit) {
  for (std::uint32_t container = document.node(element).first_child; container != kNoNode;
       container = document.node(container).next_sibling) {
    if (!is_named(document, container, "automatic-styles") && !is_named(document, container, "styles")) {
      continue;
    }
    for (std::uint32_t style = document.node(container).first_child; style != kNoNode;
         style = document.node(style).next_sibling) {
      if (!is_named(document, style, local_name)) continue;
      const auto* name = document.attribute(style, kOdfStyleNamespace, "name", "style:name");
      if (name != nullptr) visit(style, name->value);
    }
  }
}

// Own text: a text node's or a comment's content; an element's first child when that is text.
std::optional<std::string_view> own_text(const XmlDocument& document, std::uint32_t index) {
  const auto& node = document.node(index);
  if (node.kind == XmlNodeKind::Text || node.kind == XmlNodeKind::Comment) {
    return std::string_view(node.text);
  }
  if (node.kind == XmlNodeKind::Element) return document.first_child_text(index);
  return std::nullopt;
}

std::string concat(const std::vector<std::string>& pieces) {
  std::size_t size = 0;
  for (const auto& piece : pieces) size += piece.size();
  std::string out;
  out.reserve(size);
  for (const auto& piece : pieces) out += piece;
  return out;
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out.append(separator);
    out += parts[i];
  }
  return out;
}

// The collected text of every element of a subtree, computed bottom-up: nodes come in document
// order, so walking the index range backwards reaches every child before its parent and no call
// recurses.
class TextCollector {
 public:
  TextCollector(const XmlDocument& document, std::uint32_t top)
      : document_(document), top_(top), results_(document.node(top).subtree_end - top) {
    for (std::uint32_t i = document.node(top).subtree_end; i-- > top;) {
      if (document.node(i).kind == XmlNodeKind::Element) results_[i - top] = collect(i);
    }
  }

  [[nodiscard]] const std::optional<std::string>& text(std::uint32_t index) const {
    return results_[index - top_];
  }

  [[nodiscard]] std::optional<std::string> trimmed(std::uint32_t index) const {
    const auto& t = text(index);
    if (!t) return std::nullopt;
    const std::string_view cut = tamrel::utf8::trim_white_space(*t);
    if (cut.empty()) return std::nullopt;
    return std::string(cut);
  }

  [[nodiscard]] std::optional<std::string> note_text(std::uint32_t note) const {
    const auto* note_class =
        document_.attribute(note, kOdfTextNamespace, "note-class", "text:note-class");
    const std::string_view label =
        note_class != nullptr && note_class->value == "endnote" ? "endnote" : "footnote";
    const std::uint32_t citation_element = find_child_element(document_, note, "note-citation");
    const std::uint32_t body_element = find_child_element(document_, note, "note-body");
    const auto citation = citation_element == kNoNode ? std::nullopt : trimmed(citation_element);
    const auto body = body_element == kNoNode ? std::nullopt : trimmed(body_element);
    if (citation && body) return fmt::format("[{} {}: {}]", label, *citation, *body);
    if (body) return fmt::format("[{}: {}]", label, *body);
    if (citation) return fmt::format("[{} {}]", label, *citation);
    return std::nullopt;
  }

  [[nodiscard]] std::optional<std::vector<std::string>> row(std::uint32_t row_element) const {
    std::vector<std::string> cells;
    bool any = false;
    for (std::uint32_t cell = document_.node(row_element).first_child; cell != kNoNode;
         cell = document_.node(cell).next_sibling) {
      if (!is_named(document_, cell, "table-cell")) continue;
      any = true;
      cells.push_back(trimmed(cell).value_or(std::string()));
    }
    if (!any) return std::nullopt;
    return cells;
  }

  [[nodiscard]] std::vector<std::vector<std::string>> rows(std::uint32_t table) const {
    std::vector<std::vector<std::string>> out;
    const auto take = [&](std::uint32_t row_element) {
      if (auto cells = row(row_element)) out.push_back(std::move(*cells));
    };
    for (std::uint32_t child = document_.node(table).first_child; child != kNoNode;
         child = document_.node(child).next_sibling) {
      if (is_named(document_, child, "table-row")) {
        take(child);
      } else if (is_named(document_, child, "table-header-rows")) {
        for (std::uint32_t inner = document_.node(child).first_child; inner != kNoNode;
             inner = document_.node(inner).next_sibling) {
          if (is_named(document_, inner, "table-row")) take(inner);
        }
      }
    }
    return out;
  }

 private:
  std::optional<std::string> collect(std::uint32_t index) const {
    std::vector<std::string> pieces;
    for (std::uint32_t child = document_.node(index).first_child; child != kNoNode;
         child = document_.node(child).next_sibling) {
      const auto& node = document_.node(child);
      if (node.kind == XmlNodeKind::Element) {
        const std::string_view name = node.local_name;
        if (name == "p" || name == "h" || name == "list" || name == "list-item") {
          if (const auto& t = text(child)) append_text_line(pieces, *t);
          continue;
        }
        if (name == "tab") {
          pieces.emplace_back("\t");
          continue;
        }
        if (name == "line-break") {
          pieces.emplace_back("\n");
          continue;
        }
        if (name == "note") {
          if (const auto note = note_text(child)) append_text_line(pieces, *note);
          continue;
        }
        if (name == "table") {
          const auto table_rows = rows(child);
          if (!table_rows.empty()) append_text_line(pieces, join(join_row_cells(table_rows), "\n"));
          continue;
        }
        if (name == "annotation" || name == "annotation-end" || name == "page-number" ||
            name == "page-count") {
          continue;
        }
      }
      if (const auto own = own_text(document_, child)) {
        pieces.emplace_back(*own);
      } else if (node.first_child != kNoNode) {
        if (const auto& t = text(child)) pieces.push_back(*t);
      }
    }
    if (!pieces.empty()) return concat(pieces);
    if (const auto own = own_text(document_, index)) return std::string(*own);
    return std::nullopt;
  }

  const XmlDocument& document_;
  std::uint32_t top_;
  std::vector<std::optional<std::string>> results_;
};

std::optional<std::string> trimmed_non_empty(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  const std::string_view cut = tamrel::utf8::trim_white_space(*text);
  if (cut.empty()) return std::nullopt;
  return std::string(cut);
}

// The alternative text of a frame, from its direct children or its svg:title.
std::optional<std::string> frame_alternative_text(const XmlDocument& document, std::uint32_t frame) {
  for (const std::string_view name : {"title", "desc"}) {
    for (std::uint32_t child = document.node(frame).first_child; child != kNoNode;
         child = document.node(child).next_sibling) {
      if (!is_named(document, child, name)) continue;
      if (auto text = trimmed_non_empty(own_text(document, child))) return text;
    }
  }
  for (std::uint32_t child = document.node(frame).first_child; child != kNoNode;
       child = document.node(child).next_sibling) {
    if (!is_named(document, child, "p")) continue;
    const auto collected = collect_odf_text(document, child);
    if (auto text = trimmed_non_empty(collected ? std::optional<std::string_view>(*collected)
                                                : std::nullopt)) {
      return text;
    }
  }
  if (const auto* title = document.attribute(frame, kOdfSvgNamespace, "title", "svg:title")) {
    return title->value;
  }
  return std::nullopt;
}

// The nearest enclosing element named "frame" of `index`, or kNoNode.
std::uint32_t enclosing_frame(const XmlDocument& document, std::uint32_t index) {
  for (std::uint32_t parent = document.node(index).parent; parent != kNoNode;
       parent = document.node(parent).parent) {
    if (is_named(document, parent, "frame")) return parent;
  }
  return kNoNode;
}

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return b > std::numeric_limits<std::uint64_t>::max() - a ? std::numeric_limits<std::uint64_t>::max()
                                                           : a + b;
}

}  // namespace

std::unordered_map<std::string, OdfTextStyle> read_odf_text_styles(const XmlDocument& document,
                                                                   std::uint32_t element) {
  std::unordered_map<std::string, OdfTextStyle> styles;
  for_each_styled(document, element, "style", [&](std::uint32_t style, const std::string& name) {
    OdfTextStyle record;
    for (std::uint32_t child = document.node(style).first_child; child != kNoNode;
         child = document.node(child).next_sibling) {
      if (!is_named(document, child, "text-properties")) continue;
      const auto get = [&](std::string_view ns, std::string_view local, std::string_view qualified) {
        return document.attribute(child, ns, local, qualified);
      };
      if (const auto* a = get(kOdfFoNamespace, "font-weight", "fo:font-weight")) {
        record.bold = a->value == "bold";
      }
      if (const auto* a = get(kOdfFoNamespace, "font-style", "fo:font-style")) {
        record.italic = a->value == "italic";
      }
      if (const auto* a = get(kOdfStyleNamespace, "text-underline-style", "style:text-underline-style")) {
        record.underline = a->value != "none";
      }
      if (const auto* a =
              get(kOdfStyleNamespace, "text-line-through-style", "style:text-line-through-style")) {
        record.strikethrough = a->value != "none";
      }
      if (const auto* a = get(kOdfFoNamespace, "color", "fo:color"); a != nullptr && a->value != "#000000") {
        record.color = a->value;
      }
      if (const auto* a = get(kOdfFoNamespace, "font-size", "fo:font-size")) {
        record.font_size = a->value;
      }
    }
    styles.insert_or_assign(name, std::move(record));
  });
  return styles;
}

std::unordered_map<std::string, bool> read_odf_list_styles(const XmlDocument& document,
                                                           std::uint32_t element) {
  std::unordered_map<std::string, bool> styles;
  for_each_styled(document, element, "list-style", [&](std::uint32_t style, const std::string& name) {
    styles.insert_or_assign(
        name, find_child_element(document, style, "list-level-style-number") != kNoNode);
  });
  return styles;
}

void append_text_line(std::vector<std::string>& pieces, std::string_view text) {
  const std::string_view cut = tamrel::utf8::trim_white_space(text);
  if (cut.empty()) return;
  if (!pieces.empty()) pieces.emplace_back("\n");
  pieces.emplace_back(cut);
}

std::optional<std::string> collect_odf_text(const XmlDocument& document, std::uint32_t node) {
  if (document.node(node).kind != XmlNodeKind::Element) {
    const auto own = own_text(document, node);
    if (!own) return std::nullopt;
    return std::string(*own);
  }
  const TextCollector collector(document, node);
  return collector.text(node);
}

std::vector<std::vector<std::string>> collect_odf_table_rows(const XmlDocument& document,
                                                            std::uint32_t table) {
  const TextCollector collector(document, table);
  return collector.rows(table);
}

std::vector<std::string> join_row_cells(const std::vector<std::vector<std::string>>& rows) {
  std::vector<std::string> lines;
  lines.reserve(rows.size());
  for (const auto& row : rows) lines.push_back(join(row, " | "));
  return lines;
}

std::string_view odf_picture_format(std::string_view entry_name) {
  const std::size_t dot = entry_name.rfind('.');
  if (dot == std::string_view::npos) return "png";
  std::string extension(entry_name.substr(dot + 1));
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (extension == "jpg" || extension == "jpeg") return "jpeg";
  if (extension == "gif") return "gif";
  if (extension == "webp") return "webp";
  if (extension == "svg") return "svg";
  if (extension == "bmp") return "bmp";
  if (extension == "tif" || extension == "tiff") return "tiff";
  return "png";
}

Result<OdfPictures> collect_odf_pictures(ZipArchive& archive) {
  OdfPictures pictures;
  std::uint64_t total = 0;
  for (const std::string& name : list_archive_entry_names(archive)) {
    if (name.size() < 9 || !name.starts_with("Pictures/")) continue;
    const auto index = archive.locate(name);
    if (!index) continue;
    auto bytes = archive.read(*index, kMaxOdfPictureBytes);
    if (!bytes || bytes->empty()) continue;
    total = saturating_add(total, bytes->size());
    if (total > kMaxOdfPicturesTotalBytes) {
      return std::unexpected(ExtractionError::security(
          SecurityViolation::content_too_large(total, kMaxOdfPicturesTotalBytes)));
    }
    pictures.insert_or_assign(name, OdfPicture{std::move(*bytes), std::string(odf_picture_format(name))});
  }
  return pictures;
}

Result<OdfFormulas> read_odf_math_objects(ZipArchive& archive, const SecurityLimits& limits,
                                          const MathmlConverter& converter) {
  constexpr std::string_view kSuffix = "/content.xml";
  OdfFormulas formulas;
  for (const std::string& name : list_archive_entry_names(archive)) {
    if (name.size() < kSuffix.size() || !name.ends_with(kSuffix)) continue;
    const auto text = read_zip_entry_capped(archive, name);
    if (!text || !*text) continue;
    if ((*text)->find("math") == std::string::npos) continue;
    auto latex = converter(**text, limits);
    if (!latex) return std::unexpected(ExtractionError::security(std::move(latex.error())));
    if (latex->empty()) continue;
    std::string_view object = name;
    while (object.ends_with(kSuffix)) object.remove_suffix(kSuffix.size());
    formulas.insert_or_assign(std::string(object), *latex);
    formulas.insert_or_assign(std::string(object) + "/", *latex);
  }
  return formulas;
}

void read_odf_frame_image(const XmlDocument& document, std::uint32_t frame,
                          const OdfPictures& pictures, const OdfFormulas& formulas,
                          InternalDocumentBuilder& builder) {
  for (std::uint32_t child = document.node(frame).first_child; child != kNoNode;
       child = document.node(child).next_sibling) {
    if (!is_named(document, child, "object")) continue;
    const auto* href = document.attribute(child, kXlinkNamespace, "href", "xlink:href");
    if (href == nullptr) continue;
    std::string_view name = href->value;
    while (name.starts_with("./")) name.remove_prefix(2);
    if (formulas.empty()) continue;
    if (const auto found = formulas.find(std::string(name)); found != formulas.end()) {
      builder.push_formula(found->second, std::nullopt);
      return;
    }
  }
  const std::uint32_t end = document.node(frame).subtree_end;
  std::optional<std::optional<std::string>> alternative;  // computed once, when an image needs it
  for (std::uint32_t index = frame + 1; index < end; ++index) {
    if (!is_named(document, index, "image") || enclosing_frame(document, index) != frame) continue;
    const auto* href_attribute = document.attribute(index, kXlinkNamespace, "href", "xlink:href");
    const std::optional<std::string> href =
        href_attribute != nullptr ? std::optional<std::string>(href_attribute->value) : std::nullopt;
    if (!alternative) alternative = frame_alternative_text(document, frame);
    const std::optional<std::string>& alt = *alternative;
    const auto picture = href ? pictures.find(*href) : pictures.end();
    if (picture != pictures.end()) {
      ExtractedImage image;
      image.data = picture->second.data;
      image.format = picture->second.format;
      image.description = alt;
      const ImageKindGuess guess = classify_image_kind(image.data, image.format, std::nullopt,
                                                       std::nullopt, std::nullopt, std::nullopt, false);
      image.image_kind = guess.kind;
      image.kind_confidence = guess.confidence;
      const std::uint32_t element = builder.push_image(alt.value_or(std::string()), std::move(image),
                                                       std::nullopt);
      builder.document().elements[element].attributes = attribute_map_with("src", *href);
      continue;
    }
    // A placeholder names no stored picture, so nothing later attributes another image to it.
    InternalElement placeholder = standalone_internal_element(
        ElementKind::image(kNoImageIndex), alt ? *alt : href.value_or(std::string()), 0);
    if (href) placeholder.attributes = attribute_map_with("src", *href);
    builder.push_built_element(std::move(placeholder));
    if (href) {
      builder.push_processing_warning(new_processing_warning(
          "odt", fmt::format("Image reference '{}' could not be resolved to embedded image data "
                             "(expected under Pictures/); a text placeholder was extracted instead "
                             "of the image",
                             *href)));
    }
  }
}

void emit_odf_list(const XmlDocument& document, std::uint32_t list, InternalDocumentBuilder& builder,
                   const std::unordered_map<std::string, bool>& list_styles,
                   const OdfPictures& pictures, const OdfFormulas& formulas) {
  // One frame per open list: the list, its ordered flag, and the next item and item child to
  // visit. Nested lists push a frame instead of recursing.
  struct Frame {
    std::uint32_t list;
    bool ordered;
    std::uint32_t item;
    std::uint32_t child;
  };
  const auto open = [&](std::uint32_t element) {
    const auto* style = document.attribute(element, kOdfTextNamespace, "style-name", "text:style-name");
    bool ordered = false;
    if (style != nullptr && !list_styles.empty()) {
      if (const auto found = list_styles.find(style->value); found != list_styles.end()) {
        ordered = found->second;
      }
    }
    builder.push_list_start(ordered);
    return Frame{element, ordered, document.node(element).first_child, kNoNode};
  };
  std::vector<Frame> stack{open(list)};
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.child == kNoNode) {
      // Move to the next list item.
      while (frame.item != kNoNode && !is_named(document, frame.item, "list-item")) {
        frame.item = document.node(frame.item).next_sibling;
      }
      if (frame.item == kNoNode) {
        builder.push_list_end();
        stack.pop_back();
        continue;
      }
      frame.child = document.node(frame.item).first_child;
      frame.item = document.node(frame.item).next_sibling;
      continue;
    }
    const std::uint32_t child = frame.child;
    frame.child = document.node(child).next_sibling;
    if (is_named(document, child, "list")) {
      stack.push_back(open(child));
      continue;
    }
    if (!is_named(document, child, "p") && !is_named(document, child, "h")) continue;
    const bool ordered = frame.ordered;
    if (const auto text = collect_odf_text(document, child)) {
      const std::string_view cut = tamrel::utf8::trim_white_space(*text);
      if (!cut.empty()) {
        builder.push_element(ElementKind::list_item(ordered), std::string(cut), std::nullopt,
                             std::nullopt, {}, std::nullopt, std::nullopt);
      }
    }
    for (std::uint32_t index = child; index < document.node(child).subtree_end; ++index) {
      if (is_named(document, index, "frame")) {
        read_odf_frame_image(document, index, pictures, formulas, builder);
      }
    }
  }
}

}  // namespace morvane
