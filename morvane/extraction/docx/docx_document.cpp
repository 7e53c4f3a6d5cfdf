#include "morvane/extraction/docx/docx_document.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include <fmt/format.h>

#include "base/utf8.h"
#include "morvane/types/internal_builder.h"

namespace morvane::docx {
namespace {

constexpr std::size_t kMaxStyleLookups = 21;
constexpr std::size_t kMaxPaddedColumnWidth = 256;

std::string lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::size_t count_chars(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

std::string escape_cell(std::string_view cell) {
  std::string out;
  for (std::size_t i = 0; i < cell.size(); ++i) {
    const char c = cell[i];
    if (c == '|') {
      out += "\\|";
    } else if (c == '\r') {
      out += "<br>";
      if (i + 1 < cell.size() && cell[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += "<br>";
    } else {
      out += c;
    }
  }
  return out;
}

bool is_ordered_format(std::string_view format) { return format != "bullet" && format != "none"; }

struct ListInfo {
  bool ordered = false;
  std::int64_t level = 0;
  std::int64_t start = 1;
};

std::optional<ListInfo> list_info(const DocxPackage& package, const DocxParagraph& paragraph) {
  if (!paragraph.num_id || *paragraph.num_id <= 0) return std::nullopt;
  ListInfo info;
  info.level = paragraph.ilvl.value_or(0);
  if (const auto num = package.numbering.find(*paragraph.num_id); num != package.numbering.end()) {
    if (const auto level = num->second.find(info.level); level != num->second.end()) {
      info.ordered = is_ordered_format(level->second.format);
      info.start = level->second.start;
    }
  }
  return info;
}

std::uint32_t clamp32(std::size_t value) {
  return static_cast<std::uint32_t>(std::min<std::size_t>(value, UINT32_MAX));
}

// Sort rank of an annotation kind; colour, font size and custom annotations rank last and are
// never merged.
int annotation_rank(const AnnotationKind& kind) {
  return std::visit(
      [](const auto& k) -> int {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, annotation::Bold>) return 0;
        if constexpr (std::is_same_v<K, annotation::Italic>) return 1;
        if constexpr (std::is_same_v<K, annotation::Underline>) return 2;
        if constexpr (std::is_same_v<K, annotation::Strikethrough>) return 3;
        if constexpr (std::is_same_v<K, annotation::Subscript>) return 4;
        if constexpr (std::is_same_v<K, annotation::Superscript>) return 5;
        if constexpr (std::is_same_v<K, annotation::Highlight>) return 6;
        if constexpr (std::is_same_v<K, annotation::Code>) return 7;
        if constexpr (std::is_same_v<K, annotation::Link>) return 8;
        return 255;
      },
      kind);
}

// Sorts by (kind rank, start) and merges overlapping or touching ranges of the same kind (links
// only with the same url and title).
std::vector<TextAnnotation> order_and_merge(std::vector<TextAnnotation> annotations) {
  std::stable_sort(annotations.begin(), annotations.end(),
                   [](const TextAnnotation& a, const TextAnnotation& b) {
                     const int ra = annotation_rank(a.kind);
                     const int rb = annotation_rank(b.kind);
                     return ra != rb ? ra < rb : a.start < b.start;
                   });
  std::vector<TextAnnotation> merged;
  for (auto& annotation : annotations) {
    if (!merged.empty() && annotation_rank(annotation.kind) != 255 &&
        merged.back().kind == annotation.kind && annotation.start <= merged.back().end) {
      merged.back().end = std::max(merged.back().end, annotation.end);
      continue;
    }
    merged.push_back(std::move(annotation));
  }
  return merged;
}

std::string font_size_text(std::int64_t half_points) {
  if (half_points % 2 == 0) return fmt::format("{}pt", half_points / 2);
  return fmt::format("{:.1f}pt", static_cast<double>(half_points) / 2.0);
}

struct AnnotatedParagraph {
  std::string text;
  std::vector<TextAnnotation> annotations;
  std::vector<std::string> formulas;  // LaTeX of the math runs
};

// The paragraph's text (math runs excluded) with its inline formatting.
AnnotatedParagraph annotated_text(const DocxParagraph& paragraph) {
  AnnotatedParagraph out;
  std::vector<TextAnnotation>& annotations = out.annotations;
  for (const DocxRun& run : paragraph.runs) {
    if (run.math_latex) {
      if (!run.math_latex->empty()) out.formulas.push_back(*run.math_latex);
      continue;
    }
    const std::uint32_t start = clamp32(out.text.size());
    out.text += run.text;
    const std::uint32_t end = clamp32(out.text.size());
    if (start == end) continue;
    const auto add = [&](AnnotationKind kind) {
      annotations.push_back(TextAnnotation{start, end, std::move(kind)});
    };
    if (run.bold) add(annotation::Bold{});
    if (run.italic) add(annotation::Italic{});
    if (run.underline) add(annotation::Underline{});
    if (run.strikethrough) add(annotation::Strikethrough{});
    if (run.subscript) add(annotation::Subscript{});
    if (run.superscript) add(annotation::Superscript{});
    if (run.font_size) add(annotation::FontSize{font_size_text(*run.font_size)});
    if (run.font_color) add(annotation::Color{"#" + *run.font_color});
    if (run.highlight) add(annotation::Highlight{});
    if (run.hyperlink) add(annotation::Link{*run.hyperlink, std::nullopt});
  }
  if (annotations.size() >= 2) annotations = order_and_merge(std::move(annotations));
  return out;
}

bool is_quote_style(std::optional<std::string_view> style_id) {
  if (!style_id) return false;
  std::string lower(*style_id);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower == "intenseq" || lower.find("quote") != std::string::npos;
}

std::string wrap_markers(std::string_view text, std::string_view marker) {
  // Markers go around the text without its surrounding spaces, which stay outside.
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::string(text);
  const std::size_t last = text.find_last_not_of(" \t");
  return fmt::format("{}{}{}{}{}", text.substr(0, first), marker,
                     text.substr(first, last - first + 1), marker, text.substr(last + 1));
}

// The footnote and comment references written into a paragraph's text: "[^N]" with N all
// digits, and "[cmt:ID]" with any non-empty id, each as (text, key).
std::pair<std::vector<std::pair<std::string, std::string>>,
          std::vector<std::pair<std::string, std::string>>>
scan_references(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> notes;
  std::vector<std::pair<std::string, std::string>> comments;
  for (const auto& [marker, is_note] : {std::pair{std::string_view("[^"), true},
                                        std::pair{std::string_view("[cmt:"), false}}) {
    std::size_t at = 0;
    while (true) {
      const std::size_t open = text.find(marker, at);
      if (open == std::string_view::npos) break;
      const std::size_t close = text.find(']', open + marker.size());
      if (close == std::string_view::npos) break;
      const std::string_view label = text.substr(open + marker.size(), close - open - marker.size());
      at = close + 1;
      if (label.empty()) continue;
      if (is_note) {
        if (!std::all_of(label.begin(), label.end(), [](char c) { return c >= '0' && c <= '9'; })) {
          continue;
        }
        notes.emplace_back(std::string(label), "fn" + std::string(label));
      } else {
        comments.emplace_back(std::string(label), "cmt" + std::string(label));
      }
    }
  }
  return {std::move(notes), std::move(comments)};
}

}  // namespace

DocumentRevision to_document_revision(const DocxRevision& change) {
  DocumentRevision revision;
  revision.revision_id = change.id;
  revision.author = change.author;
  revision.timestamp = change.date;
  RevisionAnchor anchor;
  anchor.kind = RevisionAnchor::Kind::Paragraph;
  anchor.index = change.paragraph_index;
  revision.anchor = anchor;
  switch (change.kind) {
    case DocxRevisionKind::Insertion:
    case DocxRevisionKind::Deletion: {
      revision.kind = change.kind == DocxRevisionKind::Insertion ? RevisionKind::Insertion
                                                                 : RevisionKind::Deletion;
      const DiffLine::Kind line_kind = change.kind == DocxRevisionKind::Insertion
                                           ? DiffLine::Kind::Added
                                           : DiffLine::Kind::Removed;
      std::size_t at = 0;
      while (at <= change.text.size() && !change.text.empty()) {
        const std::size_t end = std::min(change.text.find('\n', at), change.text.size());
        revision.delta.content.push_back(DiffLine{line_kind, change.text.substr(at, end - at)});
        at = end + 1;
      }
      break;
    }
    case DocxRevisionKind::FormatChange:
      revision.kind = RevisionKind::FormatChange;
      for (const auto& property : change.properties) {
        revision.delta.property_changes.push_back(
            PropertyChange{property.name, property.from, property.to});
      }
      break;
  }
  return revision;
}

std::optional<std::uint8_t> heading_level(const DocxStyleCatalog& styles,
                                          std::optional<std::string_view> style_id) {
  if (!style_id) return std::nullopt;
  std::string current(*style_id);
  for (std::size_t lookup = 0; !styles.empty() && lookup < kMaxStyleLookups; ++lookup) {
    const auto found = styles.find(current);
    if (found == styles.end()) break;
    const DocxStyle& style = found->second;
    if (style.outline_level) {
      return static_cast<std::uint8_t>(std::min<std::uint32_t>(*style.outline_level + 1, 6));
    }
    if (style.name == "Title" || style.name == "title") return 1;
    if (!style.based_on) break;
    current = *style.based_on;
  }
  // The paragraph's own id decides when the style chain did not.
  std::string_view id = *style_id;
  if (id.size() == 5) return id == "Title" ? std::optional<std::uint8_t>(1) : std::nullopt;
  if (id.size() < 7 || !(id.starts_with("Heading") || id.starts_with("heading"))) return std::nullopt;
  while (id.starts_with("Heading")) id.remove_prefix(7);
  while (id.starts_with("heading")) id.remove_prefix(7);
  if (id.starts_with('+')) id.remove_prefix(1);
  if (id.empty() || id.size() > 3 ||
      !std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  const int level = std::stoi(std::string(id));
  if (level < 1 || level > 6) return std::nullopt;
  return static_cast<std::uint8_t>(level);
}

// The display name of a style: its own name or the first name up its based-on chain.
std::optional<std::string> resolve_style_name(const DocxStyleCatalog& styles,
                                              std::string_view style_id) {
  std::string current(style_id);
  for (std::size_t lookup = 0; lookup < kMaxStyleLookups; ++lookup) {
    const auto found = styles.find(current);
    if (found == styles.end()) return std::nullopt;
    if (found->second.name) return found->second.name;
    if (!found->second.based_on) return std::nullopt;
    current = *found->second.based_on;
  }
  return std::nullopt;
}

std::string paragraph_text(const DocxParagraph& paragraph) {
  std::string text;
  for (const DocxRun& run : paragraph.runs) text += run.math_latex ? *run.math_latex : run.text;
  return text;
}

std::string paragraph_to_markdown(const DocxParagraph& paragraph) {
  std::string out;
  std::size_t i = 0;
  const auto& runs = paragraph.runs;
  while (i < runs.size()) {
    // Consecutive runs with the same link form one Markdown link.
    if (runs[i].hyperlink) {
      std::string label;
      const std::string url = *runs[i].hyperlink;
      while (i < runs.size() && runs[i].hyperlink == url) {
        label += runs[i].math_latex ? *runs[i].math_latex : runs[i].text;
        ++i;
      }
      out += fmt::format("[{}]({})", label, url);
      continue;
    }
    const DocxRun& run = runs[i++];
    if (run.math_latex) {
      out += run.math_display ? fmt::format("$${}$$", *run.math_latex)
                              : fmt::format("${}$", *run.math_latex);
      continue;
    }
    std::string piece = run.text;
    if (run.strikethrough) piece = wrap_markers(piece, "~~");
    if (run.italic) piece = wrap_markers(piece, "*");
    if (run.bold) piece = wrap_markers(piece, "**");
    out += piece;
  }
  return out;
}

std::vector<std::vector<std::string>> collect_row_cell_texts(const DocxTable& table) {
  std::vector<std::vector<std::string>> rows;
  for (const DocxTableRow& row : table.rows) {
    std::vector<std::string> cells;
    for (const DocxTableCell& cell : row.cells) {
      std::string text;
      const bool continued = cell.properties && cell.properties->v_merge == "continue";
      if (!continued) {
        for (const DocxParagraph& paragraph : cell.paragraphs) {
          const std::string piece = paragraph_text(paragraph);
          if (piece.empty()) continue;
          if (!text.empty()) text += ' ';
          text += piece;
        }
      }
      cells.push_back(std::move(text));
      const std::uint32_t span = cell.properties ? cell.properties->grid_span : 1;
      for (std::uint32_t extra = 1; extra < span; ++extra) cells.emplace_back();
    }
    rows.push_back(std::move(cells));
  }
  return rows;
}

std::vector<std::vector<std::string>> docx_table_grid(const DocxTable& table) {
  std::vector<std::vector<std::string>> rows;
  for (const DocxTableRow& row : table.rows) {
    std::vector<std::string> cells;
    std::vector<bool> continued;
    for (const DocxTableCell& cell : row.cells) {
      std::string text;
      for (const DocxParagraph& paragraph : cell.paragraphs) {
        if (!text.empty()) text += ' ';
        text += paragraph_to_markdown(paragraph);
      }
      const auto [start, length] = document_text_trim_span(text);
      text = text.substr(start, length);
      const bool merge = cell.properties && cell.properties->v_merge == "continue";
      const std::uint32_t span = cell.properties ? cell.properties->grid_span : 1;
      for (std::uint32_t column = 0; column < span; ++column) {
        cells.push_back(text);
        continued.push_back(merge);
      }
    }
    if (!rows.empty()) {
      // A vertically continued cell shows the text of the cell above it.
      for (std::size_t c = 0; c < cells.size() && c < rows.back().size(); ++c) {
        if (continued[c]) cells[c] = rows.back()[c];
      }
    }
    rows.push_back(std::move(cells));
  }
  return rows;
}

std::string render_markdown_table_text(const std::vector<std::vector<std::string>>& rows) {
  std::size_t columns = 0;
  for (const auto& row : rows) columns = std::max(columns, row.size());
  if (columns == 0) return {};
  std::vector<std::vector<std::string>> escaped;
  std::vector<std::size_t> widths(columns, 3);
  for (const auto& row : rows) {
    std::vector<std::string> cells;
    for (std::size_t c = 0; c < columns; ++c) {
      cells.push_back(c < row.size() ? escape_cell(row[c]) : std::string());
      widths[c] = std::max(widths[c], count_chars(cells.back()));
    }
    escaped.push_back(std::move(cells));
  }
  const auto padded = [&](std::string_view cell, std::size_t column) {
    std::string out(cell);
    if (widths[column] <= kMaxPaddedColumnWidth) out.append(widths[column] - count_chars(cell), ' ');
    return out;
  };
  std::string out;
  for (std::size_t r = 0; r < escaped.size(); ++r) {
    out += '|';
    for (std::size_t c = 0; c < columns; ++c) out += " " + padded(escaped[r][c], c) + " |";
    out += '\n';
    if (r == 0) {
      out += '|';
      for (std::size_t c = 0; c < columns; ++c) {
        const std::size_t dashes = widths[c] <= kMaxPaddedColumnWidth ? widths[c] : 3;
        out += " " + std::string(dashes, '-') + " |";
      }
      out += '\n';
    }
  }
  out.pop_back();
  return out;
}

std::pair<std::size_t, std::size_t> document_text_trim_span(std::string_view text) {
  const auto is_space = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
  };
  std::size_t start = 0;
  while (start < text.size() && is_space(text[start])) ++start;
  std::size_t end = text.size();
  while (end > start && is_space(text[end - 1])) --end;
  return {start, end - start};
}

DocxContentText render_docx_content(const DocxPackage& package, const DocxBuildSettings& settings) {
  DocxContentText content;
  content.drawing_offsets.assign(package.body.drawings.size(), 0);
  std::string& out = content.text;
  // Ordered-list counters per (numbering id, level), running across the whole document.
  std::map<std::pair<std::int64_t, std::int64_t>, std::int64_t> counters;
  bool in_list = false;  // the previous paragraph was a list item

  // Makes the output end with an empty line; nothing at the start or right after a page break.
  const auto blank_line = [&]() {
    if (out.empty() || out.ends_with('\f') || out.ends_with("\n\n")) return;
    out += out.ends_with('\n') ? "\n" : "\n\n";
  };
  const auto render_text = [&](const DocxParagraph& paragraph) {
    return settings.markdown ? paragraph_to_markdown(paragraph) : paragraph_text(paragraph);
  };
  const auto markdown_paragraph = [&](const DocxParagraph& paragraph) {
    const bool numbered = paragraph.num_id.has_value();
    if (numbered != in_list) blank_line();
    std::string line = paragraph_to_markdown(paragraph);
    if (const auto level = heading_level(package.styles, paragraph.style_id)) {
      line = std::string(*level, '#') + " " + line;
    } else if (paragraph.num_id && paragraph.ilvl) {
      const std::string indent(static_cast<std::size_t>(*paragraph.ilvl) * 2, ' ');
      const auto list = list_info(package, paragraph);
      if (list && list->ordered) {
        const std::int64_t count = ++counters[{*paragraph.num_id, *paragraph.ilvl}];
        line = fmt::format("{}{}. {}", indent, count, line);
      } else {
        line = indent + "- " + line;
      }
    }
    if (!line.empty()) {
      if (!numbered) {
        blank_line();
        const std::string style = lower_ascii(paragraph.style_id.value_or(""));
        if (style.find("quote") != std::string::npos) out += "> ";
      } else if (in_list && !out.empty() && !out.ends_with('\f')) {
        out += '\n';
      }
      out += line;
    }
    in_list = numbered;
  };

  for (const DocxBodyElement& element : package.body.elements) {
    if (const auto* p = std::get_if<BodyParagraph>(&element)) {
      if (p->index >= package.body.paragraphs.size()) continue;
      const DocxParagraph& paragraph = package.body.paragraphs[p->index];
      if (settings.markdown) {
        markdown_paragraph(paragraph);
        continue;
      }
      const std::string text = paragraph_text(paragraph);
      if (text.empty()) continue;
      blank_line();
      out += text;
    } else if (const auto* t = std::get_if<BodyTable>(&element)) {
      if (t->index >= package.body.tables.size()) continue;
      const DocxTable& table = package.body.tables[t->index];
      blank_line();
      if (table.properties && table.properties->caption && !table.properties->caption->empty()) {
        out += *table.properties->caption + "\n\n";
      }
      std::vector<std::vector<std::string>> rows;
      std::optional<std::size_t> header_row;
      for (const DocxTableRow& row : table.rows) {
        if (row.is_header && !header_row) header_row = rows.size();
        std::vector<std::string> cells;
        for (const DocxTableCell& cell : row.cells) {
          std::string text;
          if (!(cell.properties && cell.properties->v_merge == "continue")) {
            for (const DocxParagraph& paragraph : cell.paragraphs) {
              if (!text.empty()) text += ' ';
              text += render_text(paragraph);
            }
            const auto [start, length] = document_text_trim_span(text);
            text = text.substr(start, length);
          }
          cells.push_back(std::move(text));
          const std::uint32_t span = cell.properties ? cell.properties->grid_span : 1;
          for (std::uint32_t extra = 1; extra < span; ++extra) cells.emplace_back();
        }
        rows.push_back(std::move(cells));
      }
      if (settings.markdown) {
        // The first row marked as a header row heads the pipe table.
        if (header_row && *header_row > 0) {
          std::rotate(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(*header_row),
                      rows.begin() + static_cast<std::ptrdiff_t>(*header_row) + 1);
        }
        out += render_markdown_table_text(rows);
        out += '\n';
        in_list = false;
      } else {
        for (const auto& row : rows) {
          for (std::size_t c = 0; c < row.size(); ++c) {
            if (c > 0) out += '\t';
            out += row[c];
          }
          out += '\n';
        }
      }
    } else if (const auto* d = std::get_if<BodyDrawing>(&element)) {
      if (d->index >= package.body.drawings.size()) continue;
      content.drawing_offsets[d->index] = out.size();
      const DocxDrawing& drawing = package.body.drawings[d->index];
      if (settings.markdown) {
        if (drawing.image_rel_id) {
          in_list = false;
          if (settings.inject_placeholders) {
            blank_line();
            out += "![" + drawing.description.value_or("") + "](image)\n";
          }
        }
      } else if (drawing.description && !drawing.description->empty()) {
        blank_line();
        out += *drawing.description;
      }
    } else {
      out += '\f';
      in_list = false;
    }
  }
  for (const auto* notes : {&package.footnotes, &package.endnotes}) {
    if (notes->empty()) continue;
    out += "\n\n";
    for (const DocxNote& note : *notes) {
      std::string text;
      for (const auto& paragraph : note.content.paragraphs) {
        if (!text.empty()) text += ' ';
        text += render_text(paragraph);
      }
      if (text.empty()) continue;
      out += settings.markdown ? fmt::format("[^{}]: {}\n", note.id, text)
                               : fmt::format("{}: {}\n", note.id, text);
    }
  }
  const auto [start, length] = document_text_trim_span(out);
  for (auto& offset : content.drawing_offsets) {
    offset = offset > start ? std::min(offset - start, length) : 0;
  }
  out = out.substr(start, length);
  return content;
}

std::optional<std::string> docx_drawing_alt_text(const DocxDrawing& drawing) {
  if (drawing.description && !drawing.description->empty()) return drawing.description;
  if (drawing.name && !drawing.name->empty()) return drawing.name;
  return std::nullopt;
}

InternalDocument build_docx_document(const DocxPackage& package, const DocxBuildSettings& settings) {
  InternalDocumentBuilder builder("docx");
  // The open list: its numbering id, current level and how many list_start elements are open.
  // Never more list_end elements than open levels are pushed, so containers always balance.
  std::optional<std::int64_t> list_num;
  std::int64_t list_level = 0;
  std::size_t open_levels = 0;
  bool list_ordered = false;
  const auto close_lists = [&]() {
    for (; open_levels > 0; --open_levels) builder.push_list_end();
    list_num.reset();
  };
  const auto set_attributes = [&](std::uint32_t index, const DocxParagraph& paragraph) {
    AttributeMap attributes;
    bool any = false;
    if (paragraph.style_id) {
      if (auto name = resolve_style_name(package.styles, *paragraph.style_id)) {
        attributes.insert_or_assign("style_name", std::move(*name));
        any = true;
      }
    }
    if (paragraph.is_toc) {
      attributes.insert_or_assign("toc_entry", "true");
      any = true;
    }
    if (any) builder.document().elements[index].attributes = std::move(attributes);
  };
  const auto push_formulas = [&](const std::vector<std::string>& formulas) {
    for (const auto& latex : formulas) builder.push_formula(latex, std::nullopt);
  };
  const auto push_plain = [&](std::string text, std::vector<TextAnnotation> annotations,
                              ContentLayer layer) {
    const std::uint32_t index =
        builder.push_element(ElementKind::of(InternalElementKind::Paragraph), std::move(text),
                             std::nullopt, std::nullopt, std::move(annotations), std::nullopt,
                             std::nullopt);
    builder.document().elements[index].content_layer = layer;
    return index;
  };
  const auto push_body_paragraph = [&](const DocxParagraph& paragraph) -> std::optional<std::uint32_t> {
    AnnotatedParagraph content = annotated_text(paragraph);
    if (content.text.empty() && content.formulas.empty()) {
      close_lists();
      return std::nullopt;
    }
    if (const auto level = heading_level(package.styles, paragraph.style_id)) {
      close_lists();
      std::string text = content.text.empty() ? paragraph_to_markdown(paragraph) : content.text;
      const std::uint32_t index = builder.push_heading(*level, std::move(text), std::nullopt);
      if (!content.annotations.empty()) {
        builder.set_element_annotations(index, std::move(content.annotations));
      }
      set_attributes(index, paragraph);
      return index;
    }
    if (is_quote_style(paragraph.style_id)) {
      close_lists();
      builder.push_quote_start();
      const std::uint32_t index =
          push_plain(std::move(content.text), std::move(content.annotations), ContentLayer::Body);
      builder.push_quote_end();
      set_attributes(index, paragraph);
      return index;
    }
    if (paragraph.num_id) {
      push_formulas(content.formulas);
      if (content.text.empty()) return std::nullopt;
      const std::int64_t level = paragraph.ilvl.value_or(0);
      const auto info = list_info(package, paragraph);
      const bool ordered = paragraph.ilvl && info && info->ordered;
      if (list_num == paragraph.num_id) {
        for (; list_level < level; ++list_level, ++open_levels) builder.push_list_start(ordered);
        // The list's own container stays open: a list entered at a deep level has fewer
        // containers than levels, and never more ends than starts are pushed.
        for (; list_level > level && open_levels > 1; --list_level, --open_levels) {
          builder.push_list_end();
        }
      } else {
        close_lists();
        builder.push_list_start(ordered);
        open_levels = 1;
        list_num = paragraph.num_id;
        list_ordered = ordered;
      }
      list_level = level;
      const std::uint32_t index = builder.push_element(
          ElementKind::list_item(list_ordered), std::move(content.text), std::nullopt,
          std::nullopt, std::move(content.annotations), std::nullopt, std::nullopt);
      set_attributes(index, paragraph);
      return index;
    }
    close_lists();
    push_formulas(content.formulas);
    if (content.text.empty()) return std::nullopt;
    const std::uint32_t index =
        push_plain(std::move(content.text), std::move(content.annotations), ContentLayer::Body);
    set_attributes(index, paragraph);
    return index;
  };

  // Bookmark name -> element holding it; links to "#name" resolved after the body.
  struct AnchorLink {
    std::uint32_t source;
    std::string name;
    RelationshipKind kind;
  };
  std::map<std::string, std::uint32_t, std::less<>> bookmarks;
  std::vector<AnchorLink> anchor_links;
  const auto push_references = [&](const DocxParagraph& paragraph) {
    auto [notes, comments] = scan_references(annotated_text(paragraph).text);
    for (auto& [text, key] : notes) builder.push_footnote_ref(std::move(text), std::move(key), std::nullopt);
    for (auto& [text, key] : comments) builder.push_comment_ref(std::move(text), std::move(key), std::nullopt);
  };
  for (const DocxBodyElement& element : package.body.elements) {
    if (const auto* p = std::get_if<BodyParagraph>(&element)) {
      if (p->index >= package.body.paragraphs.size()) continue;
      const DocxParagraph& paragraph = package.body.paragraphs[p->index];
      const auto index = push_body_paragraph(paragraph);
      if (!index) continue;
      for (const auto& bookmark : paragraph.bookmarks) bookmarks.try_emplace(bookmark, *index);
      for (const DocxRun& run : paragraph.runs) {
        if (run.math_latex || run.text.empty() || !run.hyperlink || !run.hyperlink->starts_with('#')) {
          continue;
        }
        anchor_links.push_back(AnchorLink{*index, run.hyperlink->substr(1),
                                          paragraph.is_toc ? RelationshipKind::TocEntry
                                                           : RelationshipKind::InternalLink});
      }
      push_references(paragraph);
    } else if (const auto* t = std::get_if<BodyTable>(&element)) {
      if (t->index >= package.body.tables.size()) continue;
      close_lists();
      const DocxTable& table = package.body.tables[t->index];
      if (table.properties && table.properties->caption && !table.properties->caption->empty()) {
        push_plain(*table.properties->caption, {}, ContentLayer::Body);
      }
      auto rows = docx_table_grid(table);
      if (!rows.empty()) builder.push_table(std::move(rows), std::nullopt);
    } else if (const auto* d = std::get_if<BodyDrawing>(&element)) {
      if (d->index >= package.body.drawings.size()) continue;
      const DocxDrawing& drawing = package.body.drawings[d->index];
      const bool has_text =
          drawing.text_box_text && document_text_trim_span(*drawing.text_box_text).second != 0;
      const bool emit_image = settings.inject_placeholders && drawing.image_rel_id.has_value();
      if (has_text || emit_image) close_lists();
      if (has_text) push_plain(*drawing.text_box_text, {}, ContentLayer::Body);
      if (emit_image) {
        InternalElement image = builder.new_internal_element(
            ElementKind::image(static_cast<std::uint32_t>(d->index)),
            docx_drawing_alt_text(drawing).value_or(""), 0, std::nullopt, std::nullopt,
            std::nullopt);
        AttributeMap attributes;
        bool any = false;
        if (const auto target = package.relationships.find(*drawing.image_rel_id);
            target != package.relationships.end()) {
          attributes.insert_or_assign("image_uri", target->second);
          any = true;
        }
        if (drawing.extent_cx && drawing.extent_cy) {
          attributes.insert_or_assign("width_inches",
                                      fmt::format("{:.2f}", static_cast<double>(*drawing.extent_cx) / 914400.0));
          attributes.insert_or_assign("height_inches",
                                      fmt::format("{:.2f}", static_cast<double>(*drawing.extent_cy) / 914400.0));
          any = true;
        }
        if (any) image.attributes = std::move(attributes);
        builder.push_built_element(std::move(image));
      }
    }
    // Page breaks live only in the content text.
  }
  close_lists();
  for (const auto& [parts, layer] : {std::pair{&package.headers, ContentLayer::Header},
                                     std::pair{&package.footers, ContentLayer::Footer}}) {
    for (const DocxHeaderFooter& part : *parts) {
      std::string text;
      for (std::size_t i = 0; i < part.content.paragraphs.size(); ++i) {
        if (i > 0) text += '\n';
        text += paragraph_to_markdown(part.content.paragraphs[i]);
      }
      if (!text.empty()) push_plain(std::move(text), {}, layer);
      for (const DocxTable& table : part.content.tables) {
        auto rows = docx_table_grid(table);
        if (rows.empty()) continue;
        const std::uint32_t index = builder.push_table(std::move(rows), std::nullopt);
        builder.document().elements[index].content_layer = layer;
      }
    }
  }
  for (const auto* notes : {&package.footnotes, &package.endnotes}) {
    for (const DocxNote& note : *notes) {
      std::string text;
      for (const auto& paragraph : note.content.paragraphs) {
        if (!text.empty()) text += ' ';
        text += paragraph_to_markdown(paragraph);
      }
      if (text.empty()) continue;
      const std::uint32_t index =
          builder.push_footnote_definition(std::move(text), "fn" + note.id, std::nullopt);
      builder.document().elements[index].content_layer = ContentLayer::Footnote;
    }
  }
  for (const DocxComment& comment : package.comments) {
    std::string text;
    for (const auto& paragraph : comment.content.paragraphs) {
      if (!text.empty()) text += ' ';
      text += paragraph_to_markdown(paragraph);
    }
    if (text.empty()) continue;
    const std::uint32_t index =
        builder.push_element(ElementKind::of(InternalElementKind::CommentDefinition),
                             std::move(text), std::nullopt, std::nullopt, {}, std::nullopt,
                             "cmt" + comment.id);
    builder.document().elements[index].content_layer = ContentLayer::Footnote;
  }
  // Hyperlinks of the body, in order, each URL with the text it was written on.
  for (const DocxParagraph& paragraph : package.body.paragraphs) {
    std::size_t i = 0;
    while (i < paragraph.runs.size()) {
      if (!paragraph.runs[i].hyperlink) {
        ++i;
        continue;
      }
      // One link per run, as written.
      const std::string& url = *paragraph.runs[i].hyperlink;
      ExtractedUri uri;
      uri.url = url;
      uri.label = paragraph.runs[i].text;
      uri.kind = url.size() >= 7 && url.starts_with("mailto:") ? UriKind::Email
                 : url.starts_with('#')                        ? UriKind::Anchor
                                                               : UriKind::Hyperlink;
      builder.push_uri(std::move(uri));
      ++i;
    }
  }
  std::set<std::pair<std::uint32_t, std::string>> linked;
  for (auto& link : anchor_links) {
    if (!linked.emplace(link.source, link.name).second) continue;
    const auto target = bookmarks.find(link.name);
    RelationshipTarget to = target != bookmarks.end() ? RelationshipTarget(target->second)
                                                      : RelationshipTarget(link.name);
    builder.push_relationship(link.source, std::move(to), link.kind);
  }
  for (const auto& warning : package.warnings) builder.push_processing_warning(warning);
  if (!package.body.revisions.empty()) {
    std::vector<DocumentRevision> revisions;
    for (const DocxRevision& change : package.body.revisions) {
      revisions.push_back(to_document_revision(change));
    }
    builder.document().revisions = std::move(revisions);
  }
  return build_internal_document(std::move(builder));
}

}  // namespace morvane::docx
