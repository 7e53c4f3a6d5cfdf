#include "morvane/extraction/office_metadata/office_properties.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "base/utf8.h"
#include "morvane/extraction/office_metadata/element_lookup.h"

namespace morvane {
namespace {

using tamrel::json::Value;
using xml::kNoNode;
using xml::XmlDocument;
using xml::XmlNodeKind;

// A property part parsed, or nullopt when the package has none.
Result<std::optional<XmlDocument>> parse_property_part(ZipArchive& archive,
                                                       std::string_view part_path,
                                                       std::string_view display_name) {
  auto text = read_package_part(archive, part_path, display_name);
  if (!text) return std::unexpected(std::move(text.error()));
  if (!*text) return std::optional<XmlDocument>();
  auto document = xml::parse_xml_tree(**text);
  if (!document) {
    return std::unexpected(ExtractionError::parsing(
        fmt::format("Failed to parse {}: {}", display_name, document.error().text())));
  }
  return std::optional<XmlDocument>(std::move(*document));
}

template <class Record>
struct TextField {
  std::optional<std::string> Record::*field;
  std::string_view element;
};
template <class Record>
struct IntField {
  std::optional<std::int32_t> Record::*field;
  std::string_view element;
};
template <class Record>
struct BoolField {
  std::optional<bool> Record::*field;
  std::string_view element;
};

template <class Record, std::size_t T, std::size_t I, std::size_t B>
void fill_fields(Record& record, const XmlDocument& document, std::uint32_t root,
                 const std::array<TextField<Record>, T>& texts,
                 const std::array<IntField<Record>, I>& integers,
                 const std::array<BoolField<Record>, B>& flags) {
  for (const auto& [field, element] : texts) {
    record.*field = first_element_text(document, root, element);
  }
  for (const auto& [field, element] : integers) {
    record.*field = first_element_i32(document, root, element);
  }
  for (const auto& [field, element] : flags) {
    record.*field = first_element_bool(document, root, element);
  }
}

// The fields the three application records share.
template <class Record>
void fill_common_app_fields(Record& record, const XmlDocument& document, std::uint32_t root) {
  fill_fields<Record, 3, 1, 4>(
      record, document, root,
      {{{&Record::application, "Application"},
        {&Record::app_version, "AppVersion"},
        {&Record::company, "Company"}}},
      {{{&Record::doc_security, "DocSecurity"}}},
      {{{&Record::scale_crop, "ScaleCrop"},
        {&Record::links_up_to_date, "LinksUpToDate"},
        {&Record::shared_doc, "SharedDoc"},
        {&Record::hyperlinks_changed, "HyperlinksChanged"}}});
}

template <class Record, class Fill>
Result<Record> read_app_part(ZipArchive& archive, Fill fill) {
  auto document = parse_property_part(archive, "docProps/app.xml", "app.xml");
  if (!document) return std::unexpected(std::move(document.error()));
  Record record;
  if (!*document) return record;
  const XmlDocument& tree = **document;
  fill_common_app_fields(record, tree, tree.root());
  fill(record, tree, tree.root());
  return record;
}

std::optional<double> parse_finite_double(std::string_view text) {
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('-') || text.starts_with('+')) return std::nullopt;
  }
  // Only digits, a point, a sign and an exponent: no "inf", "nan" or hexadecimal forms.
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-')) {
      return std::nullopt;
    }
  }
  double value = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

Result<CoreProperties> read_core_properties(ZipArchive& archive) {
  auto document = parse_property_part(archive, "docProps/core.xml", "core.xml");
  if (!document) return std::unexpected(std::move(document.error()));
  CoreProperties record;
  if (!*document) return record;
  const XmlDocument& tree = **document;
  using R = CoreProperties;
  fill_fields<R, 14, 0, 0>(record, tree, tree.root(),
                           {{{&R::title, "title"},
                             {&R::subject, "subject"},
                             {&R::keywords, "keywords"},
                             {&R::description, "description"},
                             {&R::last_modified_by, "lastModifiedBy"},
                             {&R::revision, "revision"},
                             {&R::created, "created"},
                             {&R::modified, "modified"},
                             {&R::category, "category"},
                             {&R::content_status, "contentStatus"},
                             {&R::language, "language"},
                             {&R::identifier, "identifier"},
                             {&R::version, "version"},
                             {&R::last_printed, "lastPrinted"}}},
                           {}, {});
  record.creator = joined_element_texts(tree, tree.root(), "creator", "; ");
  return record;
}

Result<DocxAppProperties> read_docx_app_properties(ZipArchive& archive) {
  using R = DocxAppProperties;
  return read_app_part<R>(archive, [](R& record, const XmlDocument& tree, std::uint32_t root) {
    fill_fields<R, 1, 7, 0>(record, tree, root, {{{&R::template_name, "Template"}}},
                            {{{&R::total_time, "TotalTime"},
                              {&R::pages, "Pages"},
                              {&R::words, "Words"},
                              {&R::characters, "Characters"},
                              {&R::characters_with_spaces, "CharactersWithSpaces"},
                              {&R::lines, "Lines"},
                              {&R::paragraphs, "Paragraphs"}}},
                            {});
  });
}

Result<PptxAppProperties> read_presentation_app_properties(ZipArchive& archive) {
  using R = PptxAppProperties;
  return read_app_part<R>(archive, [](R& record, const XmlDocument& tree, std::uint32_t root) {
    record.slide_titles = part_titles_for_heading(tree, root, "slide");
    fill_fields<R, 1, 5, 0>(record, tree, root,
                            {{{&R::presentation_format, "PresentationFormat"}}},
                            {{{&R::total_time, "TotalTime"},
                              {&R::slides, "Slides"},
                              {&R::notes, "Notes"},
                              {&R::hidden_slides, "HiddenSlides"},
                              {&R::mm_clips, "MMClips"}}},
                            {});
  });
}

Result<XlsxAppProperties> read_spreadsheet_app_properties(ZipArchive& archive) {
  using R = XlsxAppProperties;
  return read_app_part<R>(archive, [](R& record, const XmlDocument& tree, std::uint32_t root) {
    record.worksheet_titles = part_titles_for_heading(tree, root, "worksheet");
  });
}

std::vector<std::string> part_titles_for_heading(const XmlDocument& document, std::uint32_t root,
                                                 std::string_view heading_word) {
  // The vector of the first `container` element, or kNoNode.
  const auto vector_of = [&](std::string_view container) {
    const std::uint32_t found = find_first_element(document, root, container);
    if (found == kNoNode) return kNoNode;
    return find_first_element(document, found, "vector");
  };
  std::vector<std::string> titles;
  if (const std::uint32_t vector = vector_of("TitlesOfParts"); vector != kNoNode) {
    for (std::uint32_t child = document.node(vector).first_child; child != kNoNode;
         child = document.node(child).next_sibling) {
      const auto& node = document.node(child);
      if (node.kind != XmlNodeKind::Element || node.local_name != "lpstr") continue;
      titles.emplace_back(trimmed_first_child_text(document, child).value_or(std::string_view{}));
    }
  }
  const auto non_empty = [&](std::size_t from, std::size_t to) {
    std::vector<std::string> out;
    for (std::size_t i = from; i < to; ++i) {
      if (!titles[i].empty()) out.push_back(titles[i]);
    }
    return out;
  };

  struct Pair {
    std::string name;
    std::uint64_t count;
  };
  std::vector<Pair> pairs;
  if (const std::uint32_t vector = vector_of("HeadingPairs"); vector != kNoNode) {
    std::vector<std::uint32_t> variants;
    for (std::uint32_t child = document.node(vector).first_child; child != kNoNode;
         child = document.node(child).next_sibling) {
      const auto& node = document.node(child);
      if (node.kind == XmlNodeKind::Element && node.local_name == "variant") {
        variants.push_back(child);
      }
    }
    for (std::size_t i = 0; i + 1 < variants.size(); i += 2) {
      const std::uint32_t name_element = find_child_element(document, variants[i], "lpstr");
      const std::uint32_t count_element = find_child_element(document, variants[i + 1], "i4");
      if (name_element == kNoNode || count_element == kNoNode) continue;
      const auto name = trimmed_first_child_text(document, name_element);
      const auto count_text = trimmed_first_child_text(document, count_element);
      if (!name || !count_text) continue;
      const auto count = parse_decimal_u64(*count_text);
      if (!count) continue;
      pairs.push_back({std::string(*name), *count});
    }
  }
  if (pairs.empty()) return non_empty(0, titles.size());
  std::uint64_t start = 0;
  for (const auto& pair : pairs) {
    const std::uint64_t sum = pair.count > std::numeric_limits<std::uint64_t>::max() - start
                                  ? std::numeric_limits<std::uint64_t>::max()
                                  : start + pair.count;
    const std::uint64_t end = std::min<std::uint64_t>(sum, titles.size());
    if (lowercase_full(pair.name).find(heading_word) != std::string::npos) {
      return non_empty(static_cast<std::size_t>(std::min<std::uint64_t>(start, end)),
                       static_cast<std::size_t>(end));
    }
    start = end;
  }
  return {};
}

std::array<std::pair<std::string_view, bool>, 4> doc_security_flags(std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  return {{{"doc_security_password_protected", (bits & 1u) != 0},
           {"doc_security_read_only_recommended", (bits & 2u) != 0},
           {"doc_security_read_only_enforced", (bits & 4u) != 0},
           {"doc_security_locked_for_annotations", (bits & 8u) != 0}}};
}

std::optional<Value> parse_variant_scalar(const XmlDocument& document, std::string_view local_name,
                                          std::uint32_t element) {
  const auto raw = document.first_child_text(element);
  if (!raw) return std::nullopt;
  const std::string_view trimmed = tamrel::utf8::trim_white_space(*raw);
  const auto one_of = [&](std::initializer_list<std::string_view> names) {
    for (const auto name : names) {
      if (local_name == name) return true;
    }
    return false;
  };
  if (one_of({"i1", "i2", "i4", "i8", "int"})) {
    if (const auto value = parse_decimal_i64(trimmed)) return Value(*value);
    return std::nullopt;
  }
  if (one_of({"ui1", "ui2", "ui4", "ui8", "uint"})) {
    if (const auto value = parse_decimal_u64(trimmed)) return Value(*value);
    return std::nullopt;
  }
  if (one_of({"r4", "r8", "cy", "decimal"})) {
    if (const auto value = parse_finite_double(trimmed)) return Value::from_f64(*value);
    return std::nullopt;
  }
  if (local_name == "bool") {
    const std::string lowered = lowercase_full(trimmed);
    if (lowered == "true" || lowered == "1") return Value(true);
    if (lowered == "false" || lowered == "0") return Value(false);
    return std::nullopt;
  }
  if (one_of({"lpstr", "lpwstr", "bstr", "date", "filetime", "clsid", "error"})) {
    return Value(std::string(*raw));
  }
  return std::nullopt;
}

Value parse_variant_vector(const XmlDocument& document, std::uint32_t vector) {
  tamrel::json::Array values;
  for (std::uint32_t child = document.node(vector).first_child; child != kNoNode;
       child = document.node(child).next_sibling) {
    const auto& node = document.node(child);
    if (node.kind != XmlNodeKind::Element) continue;
    if (auto value = parse_variant_scalar(document, node.local_name, child)) {
      values.push_back(std::move(*value));
    }
  }
  return Value(std::move(values));
}

std::optional<Value> parse_custom_property_value(const XmlDocument& document,
                                                 std::uint32_t property) {
  for (std::uint32_t child = document.node(property).first_child; child != kNoNode;
       child = document.node(child).next_sibling) {
    const auto& node = document.node(child);
    if (node.kind != XmlNodeKind::Element) continue;
    if (node.local_name == "vector") return parse_variant_vector(document, child);
    if (auto value = parse_variant_scalar(document, node.local_name, child)) return value;
  }
  return std::nullopt;
}

Result<CustomProperties> read_custom_properties(ZipArchive& archive) {
  auto document = parse_property_part(archive, "docProps/custom.xml", "custom.xml");
  if (!document) return std::unexpected(std::move(document.error()));
  CustomProperties properties;
  if (!*document) return properties;
  const XmlDocument& tree = **document;
  const auto& nodes = tree.nodes();
  for (std::uint32_t i = tree.root(); i < nodes[tree.root()].subtree_end; ++i) {
    if (nodes[i].kind != XmlNodeKind::Element || nodes[i].local_name != "property") continue;
    const auto* name = tree.attribute_by_local_name(i, "name");
    if (name == nullptr) continue;
    auto value = parse_custom_property_value(tree, i);
    if (!value) continue;
    properties.insert_or_assign(name->value, std::move(*value));
  }
  return properties;
}

Result<OdfMetaProperties> read_odf_meta(ZipArchive& archive) {
  auto document = parse_property_part(archive, "meta.xml", "meta.xml");
  if (!document) return std::unexpected(std::move(document.error()));
  OdfMetaProperties record;
  if (!*document) return record;
  const XmlDocument& tree = **document;
  using R = OdfMetaProperties;
  fill_fields<R, 12, 0, 0>(record, tree, tree.root(),
                           {{{&R::title, "title"},
                             {&R::subject, "subject"},
                             {&R::creator, "creator"},
                             {&R::initial_creator, "initial-creator"},
                             {&R::keyword, "keyword"},
                             {&R::description, "description"},
                             {&R::date, "date"},
                             {&R::creation_date, "creation-date"},
                             {&R::language, "language"},
                             {&R::generator, "generator"},
                             {&R::editing_duration, "editing-duration"},
                             {&R::editing_cycles, "editing-cycles"}}},
                           {}, {});
  const std::array<std::pair<std::optional<std::int32_t> R::*, std::string_view>, 6> counts = {{
      {&R::page_count, "page-count"},
      {&R::word_count, "word-count"},
      {&R::character_count, "character-count"},
      {&R::paragraph_count, "paragraph-count"},
      {&R::table_count, "table-count"},
      {&R::image_count, "image-count"},
  }};
  const auto& nodes = tree.nodes();
  for (const auto& [field, name] : counts) {
    for (std::uint32_t i = tree.root(); i < nodes[tree.root()].subtree_end; ++i) {
      if (nodes[i].kind != XmlNodeKind::Element) continue;
      const auto* attribute = tree.attribute_by_local_name(i, name);
      if (attribute == nullptr) continue;
      record.*field = parse_decimal_i32(tamrel::utf8::trim_white_space(attribute->value));
      break;
    }
  }
  return record;
}

Result<std::unordered_map<std::string, std::string>> read_ods_metadata_map(
    const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(ExtractionError::io(IoError::from_errno(errno)));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  auto archive = ZipArchive::open(std::make_unique<FileByteSource>(fd));
  if (!archive) {
    return std::unexpected(ExtractionError::parsing(
        fmt::format("Failed to open ZIP archive for metadata: {}", archive.error())));
  }
  auto meta = read_odf_meta(*archive);
  if (!meta) return std::unexpected(std::move(meta.error()));
  std::unordered_map<std::string, std::string> map;
  const auto put = [&map](std::string_view key, const std::optional<std::string>& value) {
    if (value && !value->empty()) map.insert_or_assign(std::string(key), *value);
  };
  const std::optional<std::string> author =
      meta->initial_creator ? meta->initial_creator : meta->creator;
  put("title", meta->title);
  put("subject", meta->subject);
  put("keywords", meta->keyword);
  put("description", meta->description);
  put("language", meta->language);
  put("revision", meta->editing_cycles);
  put("created_at", meta->creation_date);
  put("modified_at", meta->date);
  put("creator", author);
  put("created_by", author);
  put("modified_by", meta->creator);
  return map;
}

}  // namespace morvane
