// The body parser: the event loop over one piece of WordprocessingML content.
#include <algorithm>
#include <charconv>
#include <limits>

#include <fmt/format.h>

#include "morvane/extraction/docx/docx_parser.h"
#include "morvane/extraction/docx/docx_xml_helpers.h"

namespace morvane::docx {

namespace {

constexpr std::uint64_t kMax64 = std::numeric_limits<std::uint64_t>::max();

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > kMax64 - b ? kMax64 : a + b;
}

}  // namespace

ExtractionError docx_failure(DocxPackageError error) {
  std::string message = "DOCX parsing failed: " + error.text();
  return ExtractionError::parsing(std::move(message), error.clone());
}

DocxSecurityBudget DocxSecurityBudget::from_limits(const std::optional<SecurityLimits>& limits) {
  DocxSecurityBudget budget;
  if (!limits) return budget;
  budget.max_depth = std::min(limits->max_nesting_depth, limits->max_xml_depth);
  budget.max_iterations = limits->max_iterations;
  budget.max_content_bytes = limits->max_content_size;
  budget.max_table_cells = limits->max_table_cells;
  budget.max_entity_length = limits->max_entity_length;
  return budget;
}

std::expected<void, SecurityViolation> DocxSecurityBudget::count_event() {
  iterations = saturating_add(iterations, 1);
  if (iterations > max_iterations) {
    return std::unexpected(SecurityViolation::too_many_iterations(iterations, max_iterations));
  }
  return {};
}

std::expected<void, SecurityViolation> DocxSecurityBudget::enter_element() {
  depth = saturating_add(depth, 1);
  if (depth > max_depth) {
    return std::unexpected(SecurityViolation::nesting_too_deep(depth, max_depth));
  }
  return {};
}

std::expected<void, SecurityViolation> DocxSecurityBudget::take_text(std::uint64_t length) {
  if (length > max_entity_length) {
    return std::unexpected(SecurityViolation::entity_too_long(length, max_entity_length));
  }
  content_bytes = saturating_add(content_bytes, length);
  if (content_bytes > max_content_bytes) {
    return std::unexpected(SecurityViolation::content_too_large(content_bytes, max_content_bytes));
  }
  return {};
}

std::expected<void, SecurityViolation> DocxSecurityBudget::count_cell() {
  table_cells = saturating_add(table_cells, 1);
  if (table_cells > max_table_cells) {
    return std::unexpected(SecurityViolation::too_many_cells(table_cells, max_table_cells));
  }
  return {};
}

std::string unescape_xml_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t amp = text.find('&', at);
    if (amp == std::string_view::npos) break;
    const std::size_t semi = text.find(';', amp + 1);
    if (semi == std::string_view::npos) break;
    out.append(text.substr(at, amp - at));
    out += xml::resolve_xml_entity(text.substr(amp + 1, semi - amp - 1));
    at = semi + 1;
  }
  out.append(text.substr(at));
  return out;
}

namespace {

std::optional<std::string_view> last_attribute(const xml::XmlPullReader& reader,
                                               std::string_view name) {
  std::optional<std::string_view> found;
  for (const auto& attr : reader.attributes()) {
    if (attr.name == name) found = attr.value;
  }
  return found;
}

// The on/off attribute of a run property: absent, "1", "true" and "on" mean on.
bool on_off(const xml::XmlPullReader& reader) {
  const auto value = attribute(reader, "w:val");
  if (!value) return true;
  return *value == "1" || *value == "true" || *value == "on";
}

// "Some(\"...\")" / "None": the debug form the symbol warning prints attributes in.
std::string debug_form(const std::optional<std::string_view>& value) {
  if (!value) return "None";
  std::string out = "Some(\"";
  for (const char c : *value) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (static_cast<unsigned char>(c) < 0x20) {
      out += fmt::format("\\u{{{:x}}}", static_cast<unsigned>(c));
    } else {
      out += c;
    }
  }
  return out + "\")";
}

std::optional<char32_t> parse_symbol_code(std::string_view text) {
  while (text.starts_with("0x")) text.remove_prefix(2);
  while (text.starts_with("0X")) text.remove_prefix(2);
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
  return static_cast<char32_t>(value);
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The URL of a HYPERLINK field instruction: the first argument (quoted or not), or "#" + the
// bookmark of a "\l" switch when no URL stands before it.
std::optional<std::string> hyperlink_from_instruction(std::string_view instruction) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < instruction.size()) {
    while (at < instruction.size() && instruction[at] == ' ') ++at;
    if (at >= instruction.size()) break;
    if (instruction[at] == '"') {
      const std::size_t close = instruction.find('"', at + 1);
      const std::size_t stop = close == std::string_view::npos ? instruction.size() : close;
      words.emplace_back(instruction.substr(at + 1, stop - at - 1));
      at = stop + 1;
    } else {
      const std::size_t stop = std::min(instruction.find(' ', at), instruction.size());
      words.emplace_back(instruction.substr(at, stop - at));
      at = stop;
    }
  }
  if (words.empty() || words.front() != "HYPERLINK") return std::nullopt;
  for (std::size_t i = 1; i < words.size(); ++i) {
    if (words[i] == "\\l") {
      if (i + 1 < words.size()) return "#" + words[i + 1];
      return std::nullopt;
    }
    if (words[i].starts_with('\\')) {
      ++i;  // a switch with its argument
      continue;
    }
    return words[i];
  }
  return std::nullopt;
}

std::optional<std::string_view> attribute_by_local_name(const xml::XmlPullReader& reader,
                                                        std::string_view name) {
  for (const auto& attr : reader.attributes()) {
    if (local_name(attr.name) == name) return attr.value;
  }
  return std::nullopt;
}

struct TableContext {
  std::optional<DocxParagraph> current_paragraph;
  DocxTable table;
  std::optional<DocxTableRow> current_row;
  std::optional<DocxTableCell> current_cell;
};

struct FieldState {
  std::string instruction;
  bool in_instruction = false;  // between begin and separate
  bool pushed_link = false;
  bool is_toc = false;
};

struct OpenRevision {
  DocxRevision revision;
};

class BodyParser {
 public:
  BodyParser(xml::XmlPullReader& reader, const RelationshipMap& relationships,
             DocxParseContext& context)
      : reader_(reader), relationships_(relationships), context_(context) {}

  DocxResult<DocxDocument> run(std::optional<std::string_view> stop_tag);

 private:
  // Counts one event on the budget and ticks the interruption counter.
  DocxResult<void> tick() { return tick_event(context_); }
  DocxResult<xml::XmlEvent> next_event() {
    if (auto ticked = tick(); !ticked) return std::unexpected(std::move(ticked.error()));
    auto event = reader_.next();
    if (!event) return std::unexpected(docx_xml_failure(event.error()));
    return *event;
  }
  // Within pictures and sections a reader error ends the element quietly (as end of input).
  DocxResult<xml::XmlEvent> next_event_quiet() {
    if (auto ticked = tick(); !ticked) return std::unexpected(std::move(ticked.error()));
    auto event = reader_.next();
    if (!event) return xml::XmlEvent{};
    return *event;
  }
  DocxResult<void> enter() {
    if (auto entered = context_.budget.enter_element(); !entered) {
      return std::unexpected(docx_security_failure(entered.error()));
    }
    return {};
  }

  DocxParagraph* open_paragraph() {
    if (!tables_.empty()) {
      auto& p = tables_.back().current_paragraph;
      return p ? &*p : nullptr;
    }
    return body_paragraph_ ? &*body_paragraph_ : nullptr;
  }

  void append_run(DocxRun run);
  void page_break();
  void push_drawing(DocxDrawing drawing) {
    document_.drawings.push_back(std::move(drawing));
    document_.elements.emplace_back(BodyDrawing{document_.drawings.size() - 1});
    content_since_page_break_ = true;
  }
  std::optional<std::string> current_link() const {
    return link_stack_.empty() ? std::nullopt : link_stack_.back();
  }
  std::string next_generated_id(std::string_view prefix) {
    return fmt::format("docx-{}-{}", prefix, generated_ids_++);
  }

  DocxResult<void> on_start(const xml::XmlEvent& event, bool empty);
  DocxResult<void> on_end(std::string_view name);
  DocxResult<void> on_text(std::string_view text, bool reference);
  void on_symbol();
  void on_field_char();
  DocxResult<void> read_drawing();
  DocxResult<void> read_pict();
  DocxResult<void> read_math(bool display);
  DocxResult<void> read_section();
  DocxResult<void> end_table();
  void finish_format_change();

  xml::XmlPullReader& reader_;
  const RelationshipMap& relationships_;
  DocxParseContext& context_;

  DocxDocument document_;
  std::optional<DocxParagraph> body_paragraph_;
  std::size_t body_paragraph_index_ = 0;
  std::vector<TableContext> tables_;
  std::optional<DocxRun> current_run_;
  bool in_text_ = false;
  bool in_deleted_text_ = false;
  bool in_instruction_text_ = false;
  bool content_since_page_break_ = true;
  std::uint32_t pending_paragraph_breaks_ = 0;
  std::uint32_t pending_table_breaks_ = 0;
  std::uint32_t fallback_depth_ = 0;

  std::vector<std::optional<std::string>> link_stack_;  // one entry per open w:hyperlink
  std::vector<FieldState> fields_;
  std::uint32_t toc_sdt_depth_ = 0;       // open content controls that hold a table of contents
  std::vector<bool> sdt_is_toc_;
  std::vector<OpenRevision> open_changes_;  // w:ins / w:del
  std::optional<DocxRevision> format_change_;  // w:rPrChange being read
  bool in_format_change_ = false;
  bool in_table_properties_ = false;
  std::vector<DocxRevision::Property> new_properties_;  // properties of the run's own w:rPr
  std::uint32_t generated_ids_ = 0;
};

void BodyParser::append_run(DocxRun run) {
  if (!tables_.empty()) {
    TableContext& table = tables_.back();
    if (table.current_paragraph) {
      table.current_paragraph->runs.push_back(std::move(run));
      return;
    }
    if (!table.current_cell) return;
    if (table.current_cell->paragraphs.empty()) table.current_cell->paragraphs.emplace_back();
    table.current_cell->paragraphs.back().runs.push_back(std::move(run));
    return;
  }
  if (body_paragraph_) body_paragraph_->runs.push_back(std::move(run));
}

void BodyParser::page_break() {
  if (!tables_.empty()) {
    ++pending_table_breaks_;
  } else if ((current_run_ && !current_run_->text.empty()) ||
             (body_paragraph_ && !body_paragraph_->runs.empty())) {
    ++pending_paragraph_breaks_;
  } else {
    document_.elements.emplace_back(BodyPageBreak{});
  }
  content_since_page_break_ = false;
}

void BodyParser::on_symbol() {
  const auto code = last_attribute(reader_, "w:char");
  const auto font = last_attribute(reader_, "w:font");
  content_since_page_break_ = true;
  if (!current_run_) return;
  if (code) {
    if (const auto cp = parse_symbol_code(*code)) {
      append_utf8(current_run_->text, *cp);
      return;
    }
  }
  current_run_->text += "\xEF\xBF\xBD";
  push_processing_warning_once(
      context_.warnings,
      ProcessingWarning{"docx", fmt::format("Could not map w:sym character code {} in font {}; "
                                            "inserted a placeholder",
                                            debug_form(code), debug_form(font))});
}

void BodyParser::on_field_char() {
  const auto type = attribute(reader_, "w:fldCharType");
  if (!type) return;
  if (*type == "begin") {
    fields_.push_back(FieldState{});
    fields_.back().in_instruction = true;
  } else if (*type == "separate") {
    if (fields_.empty()) return;
    FieldState& field = fields_.back();
    field.in_instruction = false;
    std::string_view instr = field.instruction;
    while (instr.starts_with(' ')) instr.remove_prefix(1);
    if (instr.starts_with("TOC")) {
      field.is_toc = true;
    } else if (auto url = hyperlink_from_instruction(instr)) {
      link_stack_.push_back(std::move(url));
      field.pushed_link = true;
    }
  } else if (*type == "end") {
    if (fields_.empty()) return;
    if (fields_.back().pushed_link && !link_stack_.empty()) link_stack_.pop_back();
    fields_.pop_back();
  }
}

DocxResult<void> BodyParser::on_text(std::string_view text, bool reference) {
  if (in_instruction_text_ && !fields_.empty()) {
    fields_.back().instruction += reference ? xml::resolve_xml_entity(text) : std::string(text);
    return {};
  }
  const bool deleted = in_deleted_text_;
  const bool visible = in_text_ && current_run_.has_value();
  if (!deleted && !visible) return {};
  const std::string resolved = reference ? xml::resolve_xml_entity(text) : std::string();
  const std::string_view piece = reference ? std::string_view(resolved) : text;
  if (!reference) {
    if (auto taken = context_.budget.take_text(piece.size()); !taken) {
      return std::unexpected(docx_security_failure(taken.error()));
    }
  }
  if (!open_changes_.empty()) open_changes_.back().revision.text += piece;
  if (visible && !deleted) {
    current_run_->text += piece;
    if (!piece.empty()) content_since_page_break_ = true;
  }
  return {};
}

void BodyParser::finish_format_change() {
  if (!format_change_) return;
  DocxRevision change = std::move(*format_change_);
  format_change_.reset();
  std::vector<DocxRevision::Property> merged;
  for (const auto& now : new_properties_) {
    DocxRevision::Property property{now.name, std::nullopt, now.to};
    for (const auto& old : change.properties) {
      if (old.name == now.name) property.from = old.from;
    }
    merged.push_back(std::move(property));
  }
  for (const auto& old : change.properties) {
    const bool seen = std::any_of(merged.begin(), merged.end(),
                                  [&](const auto& p) { return p.name == old.name; });
    if (!seen) merged.push_back(DocxRevision::Property{old.name, old.from, std::nullopt});
  }
  std::erase_if(merged, [](const auto& p) { return p.from == p.to; });
  change.properties = std::move(merged);
  if (!change.properties.empty()) document_.revisions.push_back(std::move(change));
}

// The run property's name as a change records it, and its value.
std::optional<std::pair<std::string, std::string>> run_property_value(
    std::string_view name, const xml::XmlPullReader& reader) {
  const auto val = [&]() { return std::string(attribute(reader, "w:val").value_or("")); };
  const auto flag = [&]() { return std::string(on_off(reader) ? "true" : "false"); };
  if (name == "w:b") return std::pair{std::string("bold"), flag()};
  if (name == "w:i") return std::pair{std::string("italic"), flag()};
  if (name == "w:strike" || name == "w:dstrike") {
    return std::pair{std::string("strikethrough"), flag()};
  }
  if (name == "w:u") {
    const auto v = attribute(reader, "w:val");
    return std::pair{std::string("underline"), std::string(v && *v == "none" ? "false" : "true")};
  }
  if (name == "w:sz") return std::pair{std::string("font_size"), val()};
  if (name == "w:color") return std::pair{std::string("font_color"), val()};
  if (name == "w:vertAlign") return std::pair{std::string("vertical_align"), val()};
  if (name == "w:highlight") return std::pair{std::string("highlight"), val()};
  return std::nullopt;
}

void apply_run_property(DocxRun& run, std::string_view name, const xml::XmlPullReader& reader) {
  const auto val = attribute(reader, "w:val");
  if (name == "w:b") {
    run.bold = on_off(reader);
  } else if (name == "w:i") {
    run.italic = on_off(reader);
  } else if (name == "w:u") {
    run.underline = !(val && *val == "none");
  } else if (name == "w:strike" || name == "w:dstrike") {
    run.strikethrough = on_off(reader);
  } else if (name == "w:sz") {
    run.font_size = val ? parse_int(*val) : std::nullopt;
  } else if (name == "w:color") {
    if (val) run.font_color = std::string(*val);
  } else if (name == "w:highlight") {
    if (val) run.highlight = std::string(*val);
  } else if (name == "w:vertAlign") {
    run.subscript = val && *val == "subscript";
    run.superscript = val && *val == "superscript";
  }
}

DocxResult<void> BodyParser::on_start(const xml::XmlEvent& event, bool empty) {
  const std::string_view name = event.name;
  if (!empty) {
    if (auto entered = enter(); !entered) return entered;
  }
  const auto run_property = [&]() {
    if (in_format_change_ && format_change_) {
      if (auto property = run_property_value(name, reader_)) {
        format_change_->properties.push_back({property->first, property->second, std::nullopt});
      }
    } else {
      if (current_run_) apply_run_property(*current_run_, name, reader_);
      if (auto property = run_property_value(name, reader_)) {
        new_properties_.push_back({property->first, std::nullopt, property->second});
      }
    }
  };
  if (name == "w:p") {
    if (empty) return {};
    if (!tables_.empty()) {
      tables_.back().current_paragraph = DocxParagraph{};
    } else {
      body_paragraph_ = DocxParagraph{};
      body_paragraph_index_ = document_.paragraphs.size();
    }
    if (toc_sdt_depth_ > 0) open_paragraph()->is_toc = true;
    for (const auto& field : fields_) {
      if (field.is_toc) open_paragraph()->is_toc = true;
    }
  } else if (name == "w:r") {
    if (empty) return {};
    current_run_ = DocxRun{};
    current_run_->hyperlink = current_link();
    new_properties_.clear();
  } else if (name == "w:t") {
    if (!empty) in_text_ = true;
  } else if (name == "w:delText") {
    if (!empty) in_deleted_text_ = true;
  } else if (name == "w:instrText") {
    if (!empty) in_instruction_text_ = true;
  } else if (name == "w:b" || name == "w:i" || name == "w:u" || name == "w:sz" ||
             name == "w:color" || name == "w:strike" || name == "w:dstrike" ||
             name == "w:vertAlign" || name == "w:highlight") {
    run_property();
  } else if (name == "w:tab") {
    if (empty && current_run_) {
      current_run_->text += '\t';
      content_since_page_break_ = true;
    }
  } else if (name == "w:br") {
    bool page = false;
    for (const auto& attr : reader_.attributes()) {
      if (attr.name == "w:type" && attr.value == "page") page = true;
    }
    if (page) {
      page_break();
    } else if (current_run_) {
      current_run_->text += '\n';
    }
  } else if (name == "w:lastRenderedPageBreak") {
    if (content_since_page_break_) page_break();
  } else if (name == "w:noBreakHyphen") {
    if (empty && current_run_) {
      current_run_->text += "\xE2\x80\x91";
      content_since_page_break_ = true;
    }
  } else if (name == "w:sym") {
    if (empty) on_symbol();
  } else if (name == "w:footnoteReference" || name == "w:endnoteReference") {
    if (empty && current_run_) {
      for (const auto& attr : reader_.attributes()) {
        // Id 0 (and -1) name the separators; every real note is marked, the first one too.
        if (attr.name == "w:id" && attr.value != "0" && attr.value != "-1") {
          current_run_->text += fmt::format("[^{}]", attr.value);
          content_since_page_break_ = true;
        }
      }
    }
  } else if (name == "w:commentReference") {
    if (empty) {
      for (const auto& attr : reader_.attributes()) {
        if (attr.name != "w:id") continue;
        document_.comment_reference_ids.emplace_back(attr.value);
        if (current_run_) current_run_->text += fmt::format("[cmt:{}]", attr.value);
      }
    }
  } else if (name == "w:pStyle") {
    if (DocxParagraph* p = open_paragraph()) {
      const auto val = attribute(reader_, "w:val");
      p->style_id = val ? std::optional<std::string>(std::string(*val)) : std::nullopt;
    }
  } else if (name == "w:numId" || name == "w:ilvl") {
    if (DocxParagraph* p = open_paragraph()) {
      const auto val = attribute(reader_, "w:val");
      std::optional<std::int64_t> number = val ? parse_int(*val) : std::nullopt;
      if (name == "w:numId") {
        p->num_id = number;
      } else {
        if (number) number = std::clamp<std::int64_t>(*number, 0, 8);
        p->ilvl = number;
      }
    }
  } else if (name == "w:bookmarkStart") {
    const auto bookmark = attribute(reader_, "w:name");
    if (bookmark && !bookmark->empty() && *bookmark != "_GoBack") {
      if (DocxParagraph* p = open_paragraph()) p->bookmarks.push_back(unescape_xml_text(*bookmark));
    }
  } else if (name == "w:tbl") {
    if (!empty) tables_.emplace_back();
  } else if (name == "w:tr") {
    if (!empty && !tables_.empty()) tables_.back().current_row = DocxTableRow{};
  } else if (name == "w:tc") {
    if (!empty && !tables_.empty()) tables_.back().current_cell = DocxTableCell{};
  } else if (name == "w:gridSpan") {
    if (!tables_.empty() && tables_.back().current_cell) {
      auto& cell = *tables_.back().current_cell;
      if (!cell.properties) cell.properties = DocxCellProperties{};
      const auto val = attribute(reader_, "w:val");
      const auto span = val ? parse_int(*val) : std::nullopt;
      cell.properties->grid_span =
          static_cast<std::uint32_t>(std::clamp<std::int64_t>(span.value_or(1), 1, 1024));
    }
  } else if (name == "w:vMerge") {
    if (!tables_.empty() && tables_.back().current_cell) {
      auto& cell = *tables_.back().current_cell;
      if (!cell.properties) cell.properties = DocxCellProperties{};
      const auto val = attribute(reader_, "w:val");
      cell.properties->v_merge = std::string(val && *val == "restart" ? "restart" : "continue");
    }
  } else if (name == "w:tblHeader") {
    if (!tables_.empty() && tables_.back().current_row) {
      tables_.back().current_row->is_header = on_off(reader_);
    }
  } else if (name == "w:tblPr") {
    if (!tables_.empty()) {
      tables_.back().table.properties = DocxTableProperties{};
      if (!empty) in_table_properties_ = true;
    }
  } else if (in_table_properties_ && !tables_.empty() && tables_.back().table.properties &&
             (name == "w:jc" || name == "w:tblStyle" || name == "w:tblLayout" ||
              name == "w:tblCaption" || name == "w:tblLook")) {
    DocxTableProperties& properties = *tables_.back().table.properties;
    const auto text = [&](std::string_view attr) -> std::optional<std::string> {
      const auto value = attribute(reader_, attr);
      return value ? std::optional<std::string>(unescape_xml_text(*value)) : std::nullopt;
    };
    if (name == "w:jc") properties.alignment = text("w:val");
    if (name == "w:tblStyle") properties.style_id = text("w:val");
    if (name == "w:tblLayout") properties.layout = text("w:type");
    if (name == "w:tblCaption") properties.caption = text("w:val");
    if (name == "w:tblLook") properties.look = read_table_look(reader_);
  } else if (name == "w:tblGrid") {
    if (!tables_.empty()) tables_.back().table.grid = std::vector<std::int32_t>{};
  } else if (name == "w:gridCol") {
    if (!tables_.empty() && tables_.back().table.grid) {
      const auto w = attribute(reader_, "w:w");
      if (const auto width = w ? parse_int(*w) : std::nullopt;
          width && *width >= std::numeric_limits<std::int32_t>::min() &&
          *width <= std::numeric_limits<std::int32_t>::max()) {
        tables_.back().table.grid->push_back(static_cast<std::int32_t>(*width));
      }
    }
  } else if (name == "w:hyperlink") {
    if (empty) return {};
    std::optional<std::string> target;
    if (const auto id = attribute(reader_, "r:id")) {
      if (const auto found = relationships_.find(*id); found != relationships_.end()) {
        target = found->second;
      }
    }
    if (!target) {
      if (const auto anchor = attribute(reader_, "w:anchor")) {
        target = "#" + unescape_xml_text(*anchor);
      }
    }
    link_stack_.push_back(std::move(target));
  } else if (name == "w:fldChar") {
    on_field_char();
  } else if (name == "w:fldSimple") {
    if (empty) return {};
    std::optional<std::string> url;
    if (const auto instr = attribute(reader_, "w:instr")) {
      url = hyperlink_from_instruction(unescape_xml_text(*instr));
    }
    link_stack_.push_back(std::move(url));
  } else if (name == "w:sdt") {
    if (!empty) sdt_is_toc_.push_back(false);
  } else if (name == "w:docPartGallery") {
    const auto val = attribute(reader_, "w:val");
    if (val && val->find("Table of Contents") != std::string_view::npos && !sdt_is_toc_.empty() &&
        !sdt_is_toc_.back()) {
      sdt_is_toc_.back() = true;
      ++toc_sdt_depth_;
    }
  } else if (name == "w:ins" || name == "w:del") {
    if (empty) return {};
    DocxRevision revision;
    revision.kind = name == "w:ins" ? DocxRevisionKind::Insertion : DocxRevisionKind::Deletion;
    if (const auto id = attribute(reader_, "w:id")) {
      revision.id = std::string(*id);
    } else {
      revision.id = next_generated_id(name == "w:ins" ? "ins" : "del");
    }
    if (const auto author = attribute(reader_, "w:author")) {
      revision.author = unescape_xml_text(*author);
    }
    if (const auto date = attribute(reader_, "w:date")) revision.date = std::string(*date);
    revision.paragraph_index = body_paragraph_index_;
    open_changes_.push_back(OpenRevision{std::move(revision)});
  } else if (name == "w:rPrChange") {
    if (empty) return {};
    DocxRevision change;
    change.kind = DocxRevisionKind::FormatChange;
    if (const auto id = attribute(reader_, "w:id")) {
      change.id = std::string(*id);
    } else {
      change.id = next_generated_id("fmt");
    }
    if (const auto author = attribute(reader_, "w:author")) {
      change.author = unescape_xml_text(*author);
    }
    if (const auto date = attribute(reader_, "w:date")) change.date = std::string(*date);
    change.paragraph_index = body_paragraph_index_;
    format_change_ = std::move(change);
    in_format_change_ = true;
  } else if (name == "mc:Fallback") {
    if (!empty) ++fallback_depth_;
  } else if (name == "w:drawing") {
    if (!empty) return read_drawing();
  } else if (name == "w:pict") {
    if (!empty) return read_pict();
  } else if (name == "m:oMath" || name == "m:oMathPara") {
    if (!empty) return read_math(name == "m:oMathPara");
  } else if (name == "w:sectPr") {
    if (empty) {
      document_.sections.emplace_back();
    } else {
      return read_section();
    }
  }
  return {};
}

DocxResult<void> BodyParser::end_table() {
  TableContext finished = std::move(tables_.back());
  tables_.pop_back();
  if (!tables_.empty()) {
    // A nested table is flattened: its paragraphs join the enclosing cell.
    TableContext& outer = tables_.back();
    if (outer.current_cell) {
      for (auto& row : finished.table.rows) {
        for (auto& cell : row.cells) {
          for (auto& paragraph : cell.paragraphs) {
            outer.current_cell->paragraphs.push_back(std::move(paragraph));
          }
        }
      }
    }
    return {};
  }
  document_.tables.push_back(std::move(finished.table));
  document_.elements.emplace_back(BodyTable{document_.tables.size() - 1});
  for (; pending_table_breaks_ > 0; --pending_table_breaks_) {
    document_.elements.emplace_back(BodyPageBreak{});
  }
  return {};
}

DocxResult<void> BodyParser::on_end(std::string_view name) {
  context_.budget.leave_element();
  if (name == "w:t") {
    in_text_ = false;
  } else if (name == "w:delText") {
    in_deleted_text_ = false;
  } else if (name == "w:instrText") {
    in_instruction_text_ = false;
  } else if (name == "w:r") {
    if (current_run_) {
      DocxRun run = std::move(*current_run_);
      current_run_.reset();
      append_run(std::move(run));
    }
  } else if (name == "w:rPr") {
    if (!in_format_change_) finish_format_change();
  } else if (name == "w:rPrChange") {
    in_format_change_ = false;
  } else if (name == "w:p") {
    if (!tables_.empty()) {
      TableContext& table = tables_.back();
      if (table.current_paragraph) {
        if (table.current_cell) {
          table.current_cell->paragraphs.push_back(std::move(*table.current_paragraph));
        }
        table.current_paragraph.reset();
      }
    } else if (body_paragraph_) {
      document_.paragraphs.push_back(std::move(*body_paragraph_));
      body_paragraph_.reset();
      document_.elements.emplace_back(BodyParagraph{document_.paragraphs.size() - 1});
      for (; pending_paragraph_breaks_ > 0; --pending_paragraph_breaks_) {
        document_.elements.emplace_back(BodyPageBreak{});
      }
    }
  } else if (name == "w:tc") {
    if (!tables_.empty() && tables_.back().current_cell) {
      TableContext& table = tables_.back();
      DocxTableCell cell = std::move(*table.current_cell);
      table.current_cell.reset();
      if (table.current_row) {
        if (auto counted = context_.budget.count_cell(); !counted) {
          return std::unexpected(docx_security_failure(counted.error()));
        }
        table.current_row->cells.push_back(std::move(cell));
      }
    }
  } else if (name == "w:tblPr") {
    in_table_properties_ = false;
  } else if (name == "w:tr") {
    if (!tables_.empty() && tables_.back().current_row) {
      TableContext& table = tables_.back();
      table.table.rows.push_back(std::move(*table.current_row));
      table.current_row.reset();
    }
  } else if (name == "w:tbl") {
    if (!tables_.empty()) return end_table();
  } else if (name == "w:hyperlink" || name == "w:fldSimple") {
    if (!link_stack_.empty()) link_stack_.pop_back();
  } else if (name == "w:sdt") {
    if (!sdt_is_toc_.empty()) {
      if (sdt_is_toc_.back() && toc_sdt_depth_ > 0) --toc_sdt_depth_;
      sdt_is_toc_.pop_back();
    }
  } else if (name == "w:ins" || name == "w:del") {
    if (!open_changes_.empty()) {
      document_.revisions.push_back(std::move(open_changes_.back().revision));
      open_changes_.pop_back();
    }
  } else if (name == "mc:Fallback") {
    if (fallback_depth_ > 0) --fallback_depth_;
  }
  return {};
}

DocxResult<void> BodyParser::read_drawing() {
  DocxDrawing drawing;
  std::size_t open = 1;
  while (open > 0) {
    auto event = next_event();
    if (!event) return std::unexpected(std::move(event.error()));
    const auto kind = event->kind;
    if (kind == xml::XmlEventKind::EndOfInput) {
      return std::unexpected(docx_xml_failure(
          xml::make_xml_error(reader_.source(), reader_.source().size(),
                              "unexpected end of input inside a drawing")));
    }
    if (kind == xml::XmlEventKind::StartTag || kind == xml::XmlEventKind::EmptyTag) {
      const std::string_view local = local_name(event->name);
      if (local == "extent" && !drawing.extent_cx) {
        if (const auto cx = attribute(reader_, "cx")) drawing.extent_cx = parse_int(*cx);
        if (const auto cy = attribute(reader_, "cy")) drawing.extent_cy = parse_int(*cy);
      } else if (local == "docPr") {
        if (const auto descr = attribute(reader_, "descr"); descr && !descr->empty()) {
          drawing.description = unescape_xml_text(*descr);
        }
        if (const auto name = attribute(reader_, "name"); name && !name->empty()) {
          drawing.name = unescape_xml_text(*name);
        }
      } else if (local == "blip" && !drawing.image_rel_id) {
        if (const auto embed = attribute(reader_, "r:embed")) {
          drawing.image_rel_id = std::string(*embed);
        }
      }
      if (kind == xml::XmlEventKind::StartTag) {
        if (local == "txbxContent") {
          auto text = read_text_box_text(reader_, context_);
          if (!text) return std::unexpected(std::move(text.error()));
          if (!text->empty()) drawing.text_box_text = std::move(*text);
          continue;
        }
        if (auto entered = enter(); !entered) return entered;
        ++open;
      }
    } else if (kind == xml::XmlEventKind::EndTag) {
      context_.budget.leave_element();
      --open;
    }
  }
  push_drawing(std::move(drawing));
  return {};
}

DocxResult<void> BodyParser::read_pict() {
  std::optional<std::string> text;
  std::size_t open = 1;
  while (open > 0) {
    auto event = next_event_quiet();
    if (!event) return std::unexpected(std::move(event.error()));
    if (event->kind == xml::XmlEventKind::EndOfInput) break;
    if (event->kind == xml::XmlEventKind::StartTag) {
      if (local_name(event->name) == "txbxContent") {
        auto found = read_text_box_text(reader_, context_);
        if (!found) return std::unexpected(std::move(found.error()));
        if (!found->empty()) text = std::move(*found);
        continue;
      }
      if (auto entered = enter(); !entered) return entered;
      ++open;
    } else if (event->kind == xml::XmlEventKind::EndTag) {
      context_.budget.leave_element();
      --open;
    }
  }
  if (text && fallback_depth_ == 0) {
    DocxDrawing drawing;
    drawing.text_box_text = std::move(text);
    push_drawing(std::move(drawing));
  }
  return {};
}

// Office Math stand-in: the characters of the formula's m:t elements; display formulas join the
// text of their m:oMath children with " \\ ".
DocxResult<void> BodyParser::read_math(bool display) {
  std::vector<std::string> pieces(1);
  bool in_math_text = false;
  std::size_t open = 1;
  std::size_t math_depth = 0;
  while (open > 0) {
    auto event = next_event();
    if (!event) return std::unexpected(std::move(event.error()));
    switch (event->kind) {
      case xml::XmlEventKind::EndOfInput:
        open = 0;
        break;
      case xml::XmlEventKind::StartTag:
        if (auto entered = enter(); !entered) return entered;
        ++open;
        if (event->name == "m:t") in_math_text = true;
        if (display && event->name == "m:oMath") {
          if (math_depth++ == 0 && !pieces.back().empty()) pieces.emplace_back();
        }
        break;
      case xml::XmlEventKind::EndTag:
        context_.budget.leave_element();
        --open;
        if (event->name == "m:t") in_math_text = false;
        if (display && event->name == "m:oMath" && math_depth > 0) --math_depth;
        break;
      case xml::XmlEventKind::Text:
        if (in_math_text) {
          if (auto taken = context_.budget.take_text(event->text.size()); !taken) {
            return std::unexpected(docx_security_failure(taken.error()));
          }
          pieces.back() += event->text;
        }
        break;
      case xml::XmlEventKind::Reference:
        if (in_math_text) pieces.back() += xml::resolve_xml_entity(event->name);
        break;
      default:
        break;
    }
  }
  std::erase_if(pieces, [](const std::string& p) { return p.empty(); });
  std::string latex;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) latex += " \\\\ ";
    latex += pieces[i];
  }
  if (latex.empty()) return {};
  DocxRun run;
  run.math_latex = std::move(latex);
  run.math_display = display;
  append_run(std::move(run));
  content_since_page_break_ = true;
  return {};
}

DocxResult<void> BodyParser::read_section() {
  DocxSection section;
  std::size_t open = 1;
  while (open > 0) {
    auto event = next_event_quiet();
    if (!event) return std::unexpected(std::move(event.error()));
    if (event->kind == xml::XmlEventKind::EndOfInput) break;
    if (event->kind == xml::XmlEventKind::StartTag || event->kind == xml::XmlEventKind::EmptyTag) {
      if (event->name == "w:pgSz") {
        if (const auto w = attribute(reader_, "w:w")) section.page_width = parse_int(*w);
        if (const auto h = attribute(reader_, "w:h")) section.page_height = parse_int(*h);
        if (const auto o = attribute(reader_, "w:orient")) section.orientation = std::string(*o);
      }
      if (event->kind == xml::XmlEventKind::StartTag) {
        if (auto entered = enter(); !entered) return entered;
        ++open;
      }
    } else if (event->kind == xml::XmlEventKind::EndTag) {
      context_.budget.leave_element();
      --open;
    }
  }
  if (section.page_width && !section.orientation) section.orientation = "portrait";
  document_.sections.push_back(std::move(section));
  return {};
}

DocxResult<DocxDocument> BodyParser::run(std::optional<std::string_view> stop_tag) {
  std::uint32_t stop_depth = stop_tag ? 1 : 0;
  while (true) {
    auto event = next_event();
    if (!event) return std::unexpected(std::move(event.error()));
    switch (event->kind) {
      case xml::XmlEventKind::EndOfInput:
        return std::move(document_);
      case xml::XmlEventKind::StartTag:
        if (stop_tag && event->name == *stop_tag) ++stop_depth;
        if (auto handled = on_start(*event, false); !handled) {
          return std::unexpected(std::move(handled.error()));
        }
        break;
      case xml::XmlEventKind::EmptyTag:
        if (auto handled = on_start(*event, true); !handled) {
          return std::unexpected(std::move(handled.error()));
        }
        break;
      case xml::XmlEventKind::EndTag:
        if (stop_tag && event->name == *stop_tag) {
          if (--stop_depth == 0) {
            context_.budget.leave_element();
            return std::move(document_);
          }
        }
        if (auto handled = on_end(event->name); !handled) {
          return std::unexpected(std::move(handled.error()));
        }
        break;
      case xml::XmlEventKind::Text:
        if (auto handled = on_text(event->text, false); !handled) {
          return std::unexpected(std::move(handled.error()));
        }
        break;
      case xml::XmlEventKind::Reference:
        if (auto handled = on_text(event->name, true); !handled) {
          return std::unexpected(std::move(handled.error()));
        }
        break;
      default:
        break;  // CDATA inside w:t is dropped, as are comments and instructions
    }
  }
}

}  // namespace

DocxResult<void> tick_event(DocxParseContext& context) {
  if (auto counted = context.budget.count_event(); !counted) {
    return std::unexpected(docx_security_failure(counted.error()));
  }
  if (context.interrupt != nullptr) {
    if (auto ticked = context.interrupt->tick(); !ticked) {
      return std::unexpected(std::move(ticked.error()));
    }
  }
  return {};
}

DocxTableLook read_table_look(const xml::XmlPullReader& reader) {
  static constexpr std::string_view kFlags[] = {"firstRow",   "lastRow", "firstColumn",
                                                "lastColumn", "noHBand", "noVBand"};
  bool values[6] = {};
  bool any = false;
  for (std::size_t i = 0; i < 6; ++i) {
    if (const auto value = attribute_by_local_name(reader, kFlags[i])) {
      any = true;
      values[i] = *value == "1";
    }
  }
  if (!any) {
    const auto val = attribute_by_local_name(reader, "val");
    std::int32_t bits = 0;
    if (val) {
      std::string_view hex = *val;
      if (hex.starts_with('+')) hex.remove_prefix(1);
      const auto [end, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), bits, 16);
      if (hex.empty() || ec != std::errc() || end != hex.data() + hex.size()) bits = 0;
    }
    for (std::size_t i = 0; i < 6; ++i) values[i] = (bits & (0x20 << i)) != 0;
  }
  return DocxTableLook{values[0], values[1], values[2], values[3], values[4], values[5]};
}

DocxResult<std::string> read_text_box_text(xml::XmlPullReader& reader, DocxParseContext& context) {
  std::vector<std::string> lines;
  std::string line;
  bool collecting = false;
  std::size_t open = 1;
  std::size_t boxes = 1;
  while (boxes > 0) {
    if (auto ticked = tick_event(context); !ticked) return std::unexpected(std::move(ticked.error()));
    auto event = reader.next();
    if (!event || event->kind == xml::XmlEventKind::EndOfInput) break;
    const std::string_view local = local_name(event->name);
    switch (event->kind) {
      case xml::XmlEventKind::StartTag:
        if (auto entered = context.budget.enter_element(); !entered) {
          return std::unexpected(docx_security_failure(entered.error()));
        }
        ++open;
        if (local == "txbxContent") ++boxes;
        if (local == "t") collecting = true;
        break;
      case xml::XmlEventKind::EndTag:
        context.budget.leave_element();
        if (open > 0) --open;
        if (local == "txbxContent") --boxes;
        if (local == "t") collecting = false;
        if (local == "p") lines.push_back(std::exchange(line, {}));
        break;
      case xml::XmlEventKind::EmptyTag:
        if (local == "br") line += '\n';
        if (local == "tab") line += '\t';
        break;
      case xml::XmlEventKind::Text:
        if (collecting) line += event->text;
        break;
      default:
        break;
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  std::erase_if(lines, [](const std::string& l) { return l.empty(); });
  std::string joined;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) joined += '\n';
    joined += lines[i];
  }
  return joined;
}

DocxResult<DocxDocument> parse_docx_body(xml::XmlPullReader& reader,
                                         const RelationshipMap& relationships,
                                         std::optional<std::string_view> stop_tag,
                                         DocxParseContext& context) {
  BodyParser parser(reader, relationships, context);
  return parser.run(stop_tag);
}

DocxResult<DocxDocument> parse_docx_part(std::string_view xml_text,
                                         const RelationshipMap& relationships,
                                         DocxParseContext& context) {
  xml::XmlPullReader reader(xml_text);
  return parse_docx_body(reader, relationships, std::nullopt, context);
}

}  // namespace morvane::docx
