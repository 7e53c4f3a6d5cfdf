#include "apps/morvane-cli/office_commands.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

#include <fmt/format.h>

#include "base/json/writer.h"
#include "morvane/core/error/extraction_error.h"
#include "morvane/core/mime/mime_detection.h"
#include "morvane/core/xml/xml_tree.h"
#include "morvane/core/zip/zip_archive.h"
#include "morvane/core/config/adapter_config.h"
#include "morvane/extraction/office/office_package.h"
#include "morvane/extraction/ooxml_embedded/embedded_objects.h"
#include "morvane/extraction/transform/element_lines.h"
#include "morvane/types/extracted_document.h"
#include "morvane/extraction/office_metadata/office_properties.h"

namespace morvane_cli {
namespace {

constexpr int kExitFailure = 1;

int fail(const morvane::ExtractionError& error) {
  std::fprintf(stderr, "%s\n", error.to_string().c_str());
  return kExitFailure;
}

void write_out(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

int finish() { return std::fflush(stdout) == 0 ? 0 : kExitFailure; }

morvane::Result<std::string> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return std::unexpected(morvane::ExtractionError::io(morvane::IoError::with_message(
        static_cast<std::errc>(errno == 0 ? ENOENT : errno),
        fmt::format("{}: {}", path, std::strerror(errno == 0 ? ENOENT : errno)))));
  }
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A package archive over the file's bytes, which `bytes` keeps.
morvane::Result<morvane::ZipArchive> open_package(const std::string& bytes) {
  auto archive = morvane::ZipArchive::open_memory(std::string_view(bytes));
  if (!archive) {
    return std::unexpected(
        morvane::ExtractionError::parsing(fmt::format("Failed to open ZIP archive: {}", archive.error())));
  }
  return std::move(*archive);
}

template <class T>
void put(std::string& out, std::string_view prefix, std::string_view name,
         const std::optional<T>& value) {
  if (!value) return;
  if constexpr (std::is_same_v<T, bool>) {
    out += fmt::format("{}.{}\t{}\n", prefix, name, *value ? "true" : "false");
  } else {
    out += fmt::format("{}.{}\t{}\n", prefix, name, *value);
  }
}

void put_list(std::string& out, std::string_view prefix, std::string_view name,
              const std::vector<std::string>& values) {
  if (values.empty()) return;
  tamrel::json::Array array;
  for (const auto& value : values) array.emplace_back(value);
  out += fmt::format("{}.{}\t{}\n", prefix, name, tamrel::json::write(tamrel::json::Value(array)));
}

void put_core(std::string& out, const morvane::CoreProperties& c) {
  constexpr std::string_view p = "core";
  put(out, p, "title", c.title);
  put(out, p, "subject", c.subject);
  put(out, p, "creator", c.creator);
  put(out, p, "keywords", c.keywords);
  put(out, p, "description", c.description);
  put(out, p, "last_modified_by", c.last_modified_by);
  put(out, p, "revision", c.revision);
  put(out, p, "created", c.created);
  put(out, p, "modified", c.modified);
  put(out, p, "category", c.category);
  put(out, p, "content_status", c.content_status);
  put(out, p, "language", c.language);
  put(out, p, "identifier", c.identifier);
  put(out, p, "version", c.version);
  put(out, p, "last_printed", c.last_printed);
}

template <class R>
void put_app_common_head(std::string& out, const R& a) {
  put(out, "app", "application", a.application);
  put(out, "app", "app_version", a.app_version);
}

morvane::Result<void> put_app(std::string& out, morvane::ZipArchive& archive,
                              std::string_view mime_type) {
  constexpr std::string_view p = "app";
  if (mime_type.find("presentationml") != std::string_view::npos ||
      mime_type.find("powerpoint") != std::string_view::npos) {
    auto a = morvane::read_presentation_app_properties(archive);
    if (!a) return std::unexpected(std::move(a.error()));
    put_app_common_head(out, *a);
    put(out, p, "total_time", a->total_time);
    put(out, p, "company", a->company);
    put(out, p, "doc_security", a->doc_security);
    put(out, p, "scale_crop", a->scale_crop);
    put(out, p, "links_up_to_date", a->links_up_to_date);
    put(out, p, "shared_doc", a->shared_doc);
    put(out, p, "hyperlinks_changed", a->hyperlinks_changed);
    put(out, p, "slides", a->slides);
    put(out, p, "notes", a->notes);
    put(out, p, "hidden_slides", a->hidden_slides);
    put(out, p, "mm_clips", a->mm_clips);
    put(out, p, "presentation_format", a->presentation_format);
    put_list(out, p, "slide_titles", a->slide_titles);
    return {};
  }
  if (mime_type.find("spreadsheetml") != std::string_view::npos ||
      mime_type.find("ms-excel") != std::string_view::npos) {
    auto a = morvane::read_spreadsheet_app_properties(archive);
    if (!a) return std::unexpected(std::move(a.error()));
    put_app_common_head(out, *a);
    put(out, p, "doc_security", a->doc_security);
    put(out, p, "scale_crop", a->scale_crop);
    put(out, p, "links_up_to_date", a->links_up_to_date);
    put(out, p, "shared_doc", a->shared_doc);
    put(out, p, "hyperlinks_changed", a->hyperlinks_changed);
    put(out, p, "company", a->company);
    put_list(out, p, "worksheet_titles", a->worksheet_titles);
    return {};
  }
  auto a = morvane::read_docx_app_properties(archive);
  if (!a) return std::unexpected(std::move(a.error()));
  put_app_common_head(out, *a);
  put(out, p, "template", a->template_name);
  put(out, p, "total_time", a->total_time);
  put(out, p, "pages", a->pages);
  put(out, p, "words", a->words);
  put(out, p, "characters", a->characters);
  put(out, p, "characters_with_spaces", a->characters_with_spaces);
  put(out, p, "lines", a->lines);
  put(out, p, "paragraphs", a->paragraphs);
  put(out, p, "company", a->company);
  put(out, p, "doc_security", a->doc_security);
  put(out, p, "scale_crop", a->scale_crop);
  put(out, p, "links_up_to_date", a->links_up_to_date);
  put(out, p, "shared_doc", a->shared_doc);
  put(out, p, "hyperlinks_changed", a->hyperlinks_changed);
  return {};
}

void put_odf(std::string& out, const morvane::OdfMetaProperties& m) {
  constexpr std::string_view p = "odf";
  put(out, p, "title", m.title);
  put(out, p, "subject", m.subject);
  put(out, p, "creator", m.creator);
  put(out, p, "initial_creator", m.initial_creator);
  put(out, p, "keyword", m.keyword);
  put(out, p, "description", m.description);
  put(out, p, "date", m.date);
  put(out, p, "creation_date", m.creation_date);
  put(out, p, "language", m.language);
  put(out, p, "generator", m.generator);
  put(out, p, "editing_duration", m.editing_duration);
  put(out, p, "editing_cycles", m.editing_cycles);
  put(out, p, "page_count", m.page_count);
  put(out, p, "word_count", m.word_count);
  put(out, p, "character_count", m.character_count);
  put(out, p, "paragraph_count", m.paragraph_count);
  put(out, p, "table_count", m.table_count);
  put(out, p, "image_count", m.image_count);
}

}  // namespace

std::expected<void, std::string> apply_limit_flag(std::optional<morvane::SecurityLimits>& limits,
                                                  std::string_view assignment) {
  const std::size_t equals = assignment.find('=');
  if (equals == std::string_view::npos) return std::unexpected("--limit needs NAME=VALUE");
  const std::string_view name = assignment.substr(0, equals);
  const std::string_view text = assignment.substr(equals + 1);
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    return std::unexpected(fmt::format("--limit {} needs an unsigned 64-bit decimal value", name));
  }
  morvane::SecurityLimits updated = limits.value_or(morvane::SecurityLimits{});
  using L = morvane::SecurityLimits;
  constexpr std::array<std::pair<std::string_view, std::uint64_t L::*>, 9> kFields = {{
      {"max_archive_size", &L::max_archive_size},
      {"max_compression_ratio", &L::max_compression_ratio},
      {"max_files_in_archive", &L::max_files_in_archive},
      {"max_nesting_depth", &L::max_nesting_depth},
      {"max_entity_length", &L::max_entity_length},
      {"max_content_size", &L::max_content_size},
      {"max_iterations", &L::max_iterations},
      {"max_xml_depth", &L::max_xml_depth},
      {"max_table_cells", &L::max_table_cells},
  }};
  bool known = false;
  for (const auto& [field_name, field] : kFields) {
    if (field_name == name) {
      updated.*field = value;
      known = true;
    }
  }
  if (name == "max_pages") {
    updated.max_pages = value;
    known = true;
  }
  if (!known) return std::unexpected(fmt::format("unknown limit {}", name));
  limits = updated;
  return {};
}

int run_props(const std::vector<std::string>& args) {
  const bool ods = !args.empty() && args[0] == "--ods";
  if (args.size() != (ods ? 2u : 1u)) {
    return usage_error("props takes one file (or --ods FILE)");
  }
  const std::string& path = args.back();
  std::string out;
  if (ods) {
    auto map = morvane::read_ods_metadata_map(path);
    if (!map) return fail(map.error());
    const std::map<std::string, std::string> sorted(map->begin(), map->end());
    for (const auto& [key, value] : sorted) out += fmt::format("{}\t{}\n", key, value);
    write_out(out);
    return finish();
  }
  const auto bytes = read_file(path);
  if (!bytes) return fail(bytes.error());
  auto archive = open_package(*bytes);
  if (!archive) return fail(archive.error());
  const auto mime_type = morvane::detect_zip_container_mime(std::string_view(*bytes));
  const std::string type = mime_type ? *mime_type : std::string();
  if (type.starts_with("application/vnd.oasis.opendocument")) {
    auto meta = morvane::read_odf_meta(*archive);
    if (!meta) return fail(meta.error());
    put_odf(out, *meta);
    write_out(out);
    return finish();
  }
  auto core = morvane::read_core_properties(*archive);
  if (!core) return fail(core.error());
  put_core(out, *core);
  if (auto app = put_app(out, *archive, type); !app) return fail(app.error());
  auto custom = morvane::read_custom_properties(*archive);
  if (!custom) return fail(custom.error());
  const std::map<std::string, const tamrel::json::Value*> sorted = [&] {
    std::map<std::string, const tamrel::json::Value*> m;
    for (const auto& [name, value] : *custom) m.emplace(name, &value);
    return m;
  }();
  for (const auto& [name, value] : sorted) {
    out += fmt::format("custom.{}\t{}\n", name, tamrel::json::write(*value));
  }
  write_out(out);
  return finish();
}

int run_zip_check(const std::vector<std::string>& args) {
  std::optional<morvane::SecurityLimits> limits;
  std::optional<std::string> path;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--limit") {
      if (i + 1 >= args.size()) return usage_error("--limit needs NAME=VALUE");
      if (auto applied = apply_limit_flag(limits, args[++i]); !applied) {
        return usage_error(applied.error());
      }
    } else if (args[i].starts_with("--") || path) {
      return usage_error("zip-check takes one file and --limit NAME=VALUE options");
    } else {
      path = args[i];
    }
  }
  if (!path) return usage_error("zip-check needs a file");
  const int fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(morvane::ExtractionError::io(morvane::IoError::from_errno(errno)));
  // The archive reads the descriptor until it is released, so it lives in a scope of its own.
  const int status = [&] {
    auto archive = morvane::ZipArchive::open(std::make_unique<morvane::FileByteSource>(fd));
    if (!archive) {
      return fail(morvane::ExtractionError::parsing(
          fmt::format("Failed to open ZIP archive: {}", archive.error())));
    }
    const auto totals =
        morvane::validate_archive_limits(limits.value_or(morvane::SecurityLimits{}), *archive);
    if (!totals) return fail(morvane::ExtractionError::security(totals.error()));
    write_out(fmt::format("ok entries={} uncompressed={} compressed={}\n", totals->entries,
                          totals->uncompressed, totals->compressed));
    return finish();
  }();
  ::close(fd);
  return status;
}

int run_zip_part(const std::vector<std::string>& args) {
  if (args.size() != 2) return usage_error("zip-part takes a file and a part name");
  const auto bytes = read_file(args[0]);
  if (!bytes) return fail(bytes.error());
  auto archive = open_package(*bytes);
  if (!archive) return fail(archive.error());
  auto text = morvane::read_package_part(*archive, args[1], args[1]);
  if (!text) return fail(text.error());
  if (!*text) return kExitAbsent;
  write_out(**text);
  return finish();
}

int run_xml(const std::vector<std::string>& args) {
  const bool tree = !args.empty() && args[0] == "--tree";
  if (args.size() != (tree ? 2u : 1u)) return usage_error("xml takes [--tree] FILE");
  const auto text = read_file(args.back());
  if (!text) return fail(text.error());
  if (tree) {
    const auto document = morvane::xml::parse_xml_tree(*text);
    if (!document) {
      std::fprintf(stderr, "%s\n", document.error().text().c_str());
      return kExitFailure;
    }
    write_out(fmt::format("elements\t{}\nmax_depth\t{}\n", document->element_count(),
                          document->max_depth()));
    return finish();
  }
  morvane::xml::XmlPullReader reader(*text);
  std::uint64_t events = 0;
  std::size_t max_depth = 0;
  while (true) {
    const auto event = reader.next();
    if (!event) {
      std::fprintf(stderr, "%s\n", event.error().text().c_str());
      return kExitFailure;
    }
    if (event->kind == morvane::xml::XmlEventKind::EndOfInput) break;
    ++events;
    const std::size_t depth =
        reader.depth() + (event->kind == morvane::xml::XmlEventKind::EmptyTag ? 1 : 0);
    max_depth = std::max(max_depth, depth);
  }
  write_out(fmt::format("events\t{}\nmax_depth\t{}\n", events, max_depth));
  return finish();
}

int run_ole(const std::vector<std::string>& args) {
  if (args.size() != 1) return usage_error("ole takes one file");
  const auto bytes = read_file(args[0]);
  if (!bytes) return fail(bytes.error());
  const auto detection = morvane::detect_ole_compound_mime(std::span<const std::uint8_t>(
      reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
  if (detection) {
    write_out(fmt::format("{}\t{}\n", detection->mime_type, detection->bytes.size()));
  } else {
    write_out("-\n");
  }
  return finish();
}

int run_embedded(const std::vector<std::string>& args) {
  std::optional<std::string> path;
  std::optional<std::string> prefix;
  std::optional<std::string> label;
  std::optional<std::uint64_t> depth;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!arg.starts_with("--")) {
      if (path) return usage_error("embedded takes one file");
      path = arg;
      continue;
    }
    if (i + 1 >= args.size()) return usage_error(arg + " needs a value");
    const std::string& value = args[++i];
    if (arg == "--prefix") {
      prefix = value;
    } else if (arg == "--label") {
      label = value;
    } else if (arg == "--max-archive-depth") {
      std::uint64_t parsed = 0;
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), parsed);
      if (value.empty() || error != std::errc() || end != value.data() + value.size()) {
        return usage_error("--max-archive-depth needs a whole number");
      }
      depth = parsed;
    } else {
      return usage_error("unknown option " + arg);
    }
  }
  if (!path || !prefix || !label) return usage_error("embedded needs FILE --prefix P --label L");
  const auto bytes = read_file(*path);
  if (!bytes) return fail(bytes.error());
  morvane::ExtractionConfig config = morvane::build_adapter_extraction_config();
  config.max_archive_depth = depth.value_or(3);
  const auto objects = morvane::extract_embedded_objects(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes->data()),
                                    bytes->size()),
      *prefix, *label, config);
  std::string out;
  for (const auto& entry : objects.entries) {
    out += "entry\t";
    morvane::append_escaped_field(out, entry.path);
    out += "\t";
    morvane::append_escaped_field(out, entry.mime_type);
    out += "\t";
    if (entry.result) morvane::append_escaped_field(out, entry.result->content);
    out += "\n";
  }
  for (const auto& warning : objects.warnings) {
    out += "warning\t";
    morvane::append_escaped_field(out, warning.source);
    out += "\t";
    morvane::append_escaped_field(out, warning.message);
    out += "\n";
  }
  write_out(out);
  return finish();
}

}  // namespace morvane_cli
