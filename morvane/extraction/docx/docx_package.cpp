// The package reader: archive checks, relationships, body, comments, numbering, headers,
// footers, notes and styles of one DOCX package.
#include <algorithm>
#include <charconv>

#include <fmt/format.h>

#include "morvane/core/ole/compound_file.h"
#include "morvane/core/zip/zip_archive.h"
#include "morvane/extraction/docx/docx_parser.h"
#include "morvane/extraction/docx/docx_xml_helpers.h"

namespace morvane::docx {
namespace {

constexpr std::string_view kHyperlinkType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";

// An encrypted Office document is a compound file holding these two streams instead of a ZIP.
bool is_encrypted_office_document(std::span<const std::uint8_t> bytes) {
  static constexpr std::uint8_t kMagic[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  if (bytes.size() < sizeof kMagic || !std::equal(std::begin(kMagic), std::end(kMagic), bytes.begin())) {
    return false;
  }
  auto file = CompoundFile::open(bytes);
  if (!file) return false;
  const auto info = file->find_path("EncryptionInfo");
  const auto package = file->find_path("EncryptedPackage");
  return info && package && *info != kNoCompoundEntry && *package != kNoCompoundEntry;
}

struct Relationship {
  std::string id;
  std::string type;
  std::string target;
};

// The relationships of a .rels part in document order; a malformed part gives what was read.
DocxResult<std::vector<Relationship>> read_relationships(std::string_view text,
                                                        DocxParseContext& context) {
  std::vector<Relationship> found;
  xml::XmlPullReader reader(text);
  while (true) {
    if (auto ticked = tick_event(context); !ticked) return std::unexpected(std::move(ticked.error()));
    auto event = reader.next();
    if (!event || event->kind == xml::XmlEventKind::EndOfInput) break;
    if ((event->kind == xml::XmlEventKind::StartTag ||
         event->kind == xml::XmlEventKind::EmptyTag) &&
        local_name(event->name) == "Relationship") {
      const auto id = attribute(reader, "Id");
      const auto target = attribute(reader, "Target");
      if (!id || !target) continue;
      found.push_back(Relationship{std::string(*id),
                                   std::string(attribute(reader, "Type").value_or("")),
                                   unescape_xml_text(*target)});
    }
  }
  return found;
}

// A part's text; absent when it is not in the package.
DocxResult<std::optional<std::string>> read_part(ZipArchive& archive, std::string_view path) {
  auto text = read_zip_entry_capped(archive, path);
  if (!text) return std::unexpected(docx_failure(DocxPackageError::zip(text.error())));
  return std::move(*text);
}

// Reads every element named `element` at the top of a notes or comments part with the body
// parser, the element's own content only.
template <typename Record, typename Make>
DocxResult<void> read_containers(std::string_view text, std::string_view element,
                                 DocxParseContext& context, const RelationshipMap& relationships,
                                 std::vector<Record>& out, Make make) {
  xml::XmlPullReader reader(text);
  while (true) {
    if (auto ticked = tick_event(context); !ticked) return std::unexpected(std::move(ticked.error()));
    auto event = reader.next();
    if (!event) return std::unexpected(docx_xml_failure(event.error()));
    if (event->kind == xml::XmlEventKind::EndOfInput) return {};
    if (event->kind != xml::XmlEventKind::StartTag || event->name != element) continue;
    if (auto entered = context.budget.enter_element(); !entered) {
      return std::unexpected(docx_security_failure(entered.error()));
    }
    std::optional<Record> record = make(reader);
    auto content = parse_docx_body(reader, relationships, element, context);
    if (!content) return std::unexpected(std::move(content.error()));
    if (record) {
      record->content = std::move(*content);
      out.push_back(std::move(*record));
    }
  }
}

DocxResult<DocxNumbering> read_numbering(std::string_view text, DocxParseContext& context) {
  std::map<std::int64_t, std::map<std::int64_t, DocxNumberingLevel>> abstract;
  std::map<std::int64_t, std::int64_t> num_to_abstract;
  xml::XmlPullReader reader(text);
  std::optional<std::int64_t> current_abstract;
  std::optional<std::int64_t> current_level;
  std::optional<std::int64_t> current_num;
  while (true) {
    if (auto ticked = tick_event(context); !ticked) return std::unexpected(std::move(ticked.error()));
    auto event = reader.next();
    if (!event) continue;  // a malformed tag is skipped; reading goes on
    if (event->kind == xml::XmlEventKind::EndOfInput) break;
    const bool start = event->kind == xml::XmlEventKind::StartTag ||
                       event->kind == xml::XmlEventKind::EmptyTag;
    const std::string_view name = event->name;
    if (start) {
      const auto val = attribute(reader, "w:val");
      if (name == "w:abstractNum") {
        const auto id = attribute(reader, "w:abstractNumId");
        current_abstract = id ? parse_int(*id) : std::nullopt;
      } else if (name == "w:lvl" && current_abstract) {
        const auto ilvl = attribute(reader, "w:ilvl");
        current_level = ilvl ? parse_int(*ilvl) : std::nullopt;
        if (current_level) abstract[*current_abstract][*current_level] = DocxNumberingLevel{};
      } else if (name == "w:numFmt" && current_abstract && current_level && val) {
        abstract[*current_abstract][*current_level].format = std::string(*val);
      } else if (name == "w:start" && current_abstract && current_level && val) {
        if (const auto start_at = parse_int(*val)) {
          abstract[*current_abstract][*current_level].start = *start_at;
        }
      } else if (name == "w:num") {
        const auto id = attribute(reader, "w:numId");
        current_num = id ? parse_int(*id) : std::nullopt;
      } else if (name == "w:abstractNumId" && current_num && val) {
        if (const auto id = parse_int(*val)) num_to_abstract[*current_num] = *id;
      }
    } else if (event->kind == xml::XmlEventKind::EndTag) {
      if (name == "w:abstractNum") current_abstract.reset();
      if (name == "w:lvl") current_level.reset();
      if (name == "w:num") current_num.reset();
    }
  }
  DocxNumbering numbering;
  for (const auto& [num, abstract_id] : num_to_abstract) {
    if (const auto found = abstract.find(abstract_id); found != abstract.end()) {
      numbering[num] = found->second;
    }
  }
  return numbering;
}

DocxResult<DocxStyleCatalog> read_styles(std::string_view text, DocxParseContext& context) {
  DocxStyleCatalog styles;
  xml::XmlPullReader reader(text);
  std::optional<std::string> current;
  while (true) {
    if (auto ticked = tick_event(context); !ticked) return std::unexpected(std::move(ticked.error()));
    auto event = reader.next();
    if (!event || event->kind == xml::XmlEventKind::EndOfInput) break;
    const bool start = event->kind == xml::XmlEventKind::StartTag ||
                       event->kind == xml::XmlEventKind::EmptyTag;
    if (start && event->name == "w:style") {
      const auto id = attribute(reader, "w:styleId");
      current = id ? std::optional<std::string>(unescape_xml_text(*id)) : std::nullopt;
      if (current) styles[*current];
    } else if (start && current && event->name == "w:name") {
      if (const auto val = attribute(reader, "w:val")) styles[*current].name = unescape_xml_text(*val);
    } else if (start && current && event->name == "w:basedOn") {
      if (const auto val = attribute(reader, "w:val")) {
        styles[*current].based_on = unescape_xml_text(*val);
      }
    } else if (start && current && event->name == "w:outlineLvl") {
      if (const auto val = attribute(reader, "w:val")) {
        if (const auto level = parse_int(*val); level && *level >= 0 && *level <= 255) {
          styles[*current].outline_level = static_cast<std::uint32_t>(*level);
        }
      }
    } else if (event->kind == xml::XmlEventKind::EndTag && event->name == "w:style") {
      current.reset();
    }
  }
  return styles;
}

// The number in "word/header12.xml" after `prefix`, or nullopt for any other name.
std::optional<std::int64_t> part_number(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix) || !name.ends_with(".xml")) return std::nullopt;
  const std::string_view digits = name.substr(prefix.size(), name.size() - prefix.size() - 4);
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(),
                                     [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  return parse_int(digits);
}

// The entry count and each entry's declared size, checked before the whole-archive limits so
// that these two faults are named precisely.
DocxResult<void> check_package_entries(const ZipArchive& archive, const SecurityLimits& limits) {
  const std::uint64_t count = archive.entry_count();
  if (count > limits.max_files_in_archive) {
    return std::unexpected(docx_failure(DocxPackageError::security_limit(
        fmt::format("Archive contains {} entries, exceeds limit of {}", count,
                    limits.max_files_in_archive))));
  }
  for (std::uint64_t index = 0; index < count; ++index) {
    const auto info = archive.entry_info(index);
    if (!info) continue;  // left to validate_archive_limits, which names unreadable entries
    if (info->size > kMaxPackagePartBytes) {
      return std::unexpected(docx_failure(DocxPackageError::security_limit(
          fmt::format("File '{}' uncompressed size {} bytes exceeds limit of {} bytes", info->name,
                      info->size, kMaxPackagePartBytes))));
    }
  }
  return {};
}

}  // namespace

std::vector<std::string> list_header_footer_parts(std::span<const std::string> entry_names) {
  std::vector<std::string> result;
  for (const std::string_view prefix : {std::string_view("word/header"), std::string_view("word/footer")}) {
    std::vector<std::pair<std::int64_t, std::string>> numbered;
    for (const auto& name : entry_names) {
      if (const auto number = part_number(name, prefix)) numbered.emplace_back(*number, name);
    }
    std::sort(numbered.begin(), numbered.end());
    for (auto& [number, name] : numbered) result.push_back(std::move(name));
  }
  return result;
}

DocxResult<DocxPackage> parse_docx_package(std::span<const std::uint8_t> bytes,
                                           const ExtractionConfig& config) {
  if (is_encrypted_office_document(bytes)) {
    return std::unexpected(docx_failure(DocxPackageError::zip(
        "the file is an encrypted, password-protected Office document")));
  }
  auto archive = ZipArchive::open_memory(bytes);
  if (!archive) return std::unexpected(docx_failure(DocxPackageError::zip(archive.error())));
  const SecurityLimits limits = config.security_limits.value_or(SecurityLimits{});
  if (auto checked = check_package_entries(*archive, limits); !checked) {
    return std::unexpected(std::move(checked.error()));
  }
  if (auto checked = validate_archive_limits(limits, *archive); !checked) {
    return std::unexpected(docx_security_failure(checked.error()));
  }

  DocxParseContext context;
  context.budget = DocxSecurityBudget::from_limits(config.security_limits);
  InterruptCounter interrupt(config);
  context.interrupt = &interrupt;
  DocxPackage package;

  // Relationships of the main part.
  auto rels_text = read_part(*archive, "word/_rels/document.xml.rels");
  if (!rels_text) return std::unexpected(std::move(rels_text.error()));
  std::vector<Relationship> relationships;
  if (*rels_text) {
    auto read = read_relationships(**rels_text, context);
    if (!read) return std::unexpected(std::move(read.error()));
    relationships = std::move(*read);
  }
  for (const auto& rel : relationships) {
    package.relationships.emplace(rel.id, rel.target);
    if (rel.type == kHyperlinkType) package.hyperlink_targets.emplace(rel.id, rel.target);
  }

  auto body_text = read_part(*archive, "word/document.xml");
  if (!body_text) return std::unexpected(std::move(body_text.error()));
  if (!*body_text) {
    return std::unexpected(docx_failure(DocxPackageError::missing_file("word/document.xml")));
  }
  auto body = parse_docx_part(**body_text, package.hyperlink_targets, context);
  if (!body) return std::unexpected(std::move(body.error()));
  package.body = std::move(*body);
  body_text->reset();

  const auto between_parts = [&]() { return check_interrupt(config); };

  // Comments.
  if (auto checked = between_parts(); !checked) return std::unexpected(std::move(checked.error()));
  auto comments_text = read_part(*archive, "word/comments.xml");
  if (!comments_text) return std::unexpected(std::move(comments_text.error()));
  if (*comments_text) {
    auto read = read_containers(
        **comments_text, "w:comment", context, package.hyperlink_targets, package.comments,
        [](const xml::XmlPullReader& reader) -> std::optional<DocxComment> {
          DocxComment comment;
          comment.id = std::string(attribute(reader, "w:id").value_or(""));
          if (const auto author = attribute(reader, "w:author")) {
            comment.author = unescape_xml_text(*author);
          }
          return comment;
        });
    if (!read) return std::unexpected(std::move(read.error()));
  }
  for (const auto& id : package.body.comment_reference_ids) {
    const bool known = std::any_of(package.comments.begin(), package.comments.end(),
                                   [&](const DocxComment& c) { return c.id == id; });
    if (!known) {
      push_processing_warning_once(
          context.warnings,
          ProcessingWarning{"docx", fmt::format("Comment reference '{}' has no matching comment", id)});
    }
  }

  // Numbering.
  auto numbering_text = read_part(*archive, "word/numbering.xml");
  if (numbering_text && *numbering_text) {
    auto numbering = read_numbering(**numbering_text, context);
    if (!numbering) return std::unexpected(std::move(numbering.error()));
    package.numbering = std::move(*numbering);
  }

  // Headers and footers named by relationships, then those present but named by none.
  std::vector<std::string> read_parts;
  const auto read_header_footer = [&](const std::string& path, bool header) -> DocxResult<void> {
    if (auto checked = between_parts(); !checked) return checked;
    auto text = read_part(*archive, path);
    if (!text || !*text) {
      push_processing_warning_once(
          context.warnings,
          ProcessingWarning{"docx", fmt::format("{} relationship target '{}' could not be read; "
                                                "that {} was dropped",
                                                header ? "Header" : "Footer", path,
                                                header ? "header" : "footer")});
      return {};
    }
    auto content = parse_docx_part(**text, package.hyperlink_targets, context);
    if (!content) return std::unexpected(std::move(content.error()));
    (header ? package.headers : package.footers)
        .push_back(DocxHeaderFooter{path, std::move(*content)});
    read_parts.push_back(path);
    return {};
  };
  for (const auto& rel : relationships) {
    const bool header = rel.type.ends_with("/header");
    const bool footer = rel.type.ends_with("/footer");
    if (!header && !footer) continue;
    const std::string path = "word/" + rel.target;
    if (std::find(read_parts.begin(), read_parts.end(), path) != read_parts.end()) continue;
    if (auto read = read_header_footer(path, header); !read) return std::unexpected(read.error());
  }
  const std::vector<std::string> names = list_archive_entry_names(*archive);
  for (const auto& path : list_header_footer_parts(names)) {
    if (std::find(read_parts.begin(), read_parts.end(), path) != read_parts.end()) continue;
    if (auto read = read_header_footer(path, path.starts_with("word/header")); !read) {
      return std::unexpected(read.error());
    }
  }

  // Notes: separators are recognised by their type, never by their id.
  const auto make_note = [](const xml::XmlPullReader& reader) -> std::optional<DocxNote> {
    const auto type = attribute(reader, "w:type");
    if (type && (*type == "separator" || *type == "continuationSeparator" ||
                 *type == "continuationNotice")) {
      return std::nullopt;
    }
    return DocxNote{std::string(attribute(reader, "w:id").value_or("")), {}};
  };
  for (const auto& [path, element, target] :
       {std::tuple{std::string_view("word/footnotes.xml"), std::string_view("w:footnote"),
                   &package.footnotes},
        std::tuple{std::string_view("word/endnotes.xml"), std::string_view("w:endnote"),
                   &package.endnotes}}) {
    if (auto checked = between_parts(); !checked) return std::unexpected(std::move(checked.error()));
    auto text = read_part(*archive, path);
    if (!text) return std::unexpected(std::move(text.error()));
    if (!*text) continue;
    auto read = read_containers(**text, element, context, package.hyperlink_targets, *target,
                                make_note);
    if (!read) return std::unexpected(std::move(read.error()));
  }

  // Styles.
  auto styles_text = read_part(*archive, "word/styles.xml");
  if (styles_text && *styles_text) {
    auto styles = read_styles(**styles_text, context);
    if (!styles) return std::unexpected(std::move(styles.error()));
    package.styles = std::move(*styles);
  }

  package.warnings = std::move(context.warnings);
  return package;
}

}  // namespace morvane::docx
