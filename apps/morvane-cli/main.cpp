// morvane-cli: the extraction library's command-line runner.
//
//   morvane-cli [--log LEVEL] mime FILE...          type of each file (extension and content)
//   morvane-cli [--log LEVEL] mime --type TYPE      validate a MIME type
//   morvane-cli [--log LEVEL] mime --name NAME      type from a file name alone (no disk access)
//   morvane-cli [--log LEVEL] mime --bytes FILE|-   type from content alone (whole file or stdin)
//   morvane-cli [--log LEVEL] hash FILE...          BLAKE3 digest of each file, as b3sum prints it
//   morvane-cli [--log LEVEL] classify [--page N] [--title T]
//                                                   elements classified from the text on stdin,
//                                                   one line each: type, id, page or "-", text,
//                                                   extra facts (key=value;... or "-"), by tabs
//   morvane-cli [--log LEVEL] extract PATH | --uri URI | --stdin [options] [--print WHAT]...
//                                                   one input through the extraction engine;
//                                                   Ctrl-C cancels the running extraction
//   morvane-cli [--log LEVEL] extractors            the registered extractors, by name: name,
//                                                   priority, version, MIME types (by tabs)
//   morvane-cli [--log LEVEL] props [--ods] FILE    document properties of an Office package
//   morvane-cli [--log LEVEL] zip-check FILE        archive validation under the security limits
//   morvane-cli [--log LEVEL] zip-part FILE NAME    one package part as text (3: absent)
//   morvane-cli [--log LEVEL] xml [--tree] FILE     event (or element) count and depth of an XML file
//   morvane-cli [--log LEVEL] ole FILE              type and size of a compound file's payload
//   morvane-cli [--log LEVEL] embedded FILE --prefix P --label L [--max-archive-depth N]
//                                                   the files of a package's embeddings folder
//   morvane-cli [--log LEVEL] cache-key FILE [--mime TYPE] [flags]
//                                                   content, configuration and entry-stem keys
//   morvane-cli [--log LEVEL] engine-key --stdin | --bytes FILE [--mime T] [--name N] [flags]
//                                                   the engine's key of a bytes input ("-": none)
//   morvane-cli [--log LEVEL] cache dir|stem|stats|cleanup|write|lookup ...
//                                                   the process-wide extraction cache (lookup
//                                                   exits 3 on a miss)
// extract and zip-check take --limit NAME=VALUE (repeatable): the first gives the configuration
// the standard security limits, each then sets one of them.
//
// Exit status: 0 on success; 1 when an operation failed, with the error's display text alone on
// standard error; 2 for a usage error; 3 when zip-part finds no such part. --log writes the library's events up to LEVEL (error,
// warn, debug, trace) to standard error as JSON lines. The program never prints a configuration.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <shared_mutex>

#include "base/hash.h"
#include "base/json/json.h"
#include "morvane/core/config/adapter_config.h"
#include "morvane/core/error/extraction_error.h"
#include "morvane/core/io/file_bytes.h"
#include "morvane/core/log/log.h"
#include "morvane/core/mime/mime_detection.h"
#include "morvane/engine/run_handle.h"
#include "morvane/extraction/transform/content.h"
#include "morvane/extraction/transform/element_lines.h"
#include "morvane/plugins/builtin_extractors.h"
#include "morvane/plugins/registry/extractor_registry.h"
#include "apps/morvane-cli/cache_commands.h"
#include "apps/morvane-cli/office_commands.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr std::size_t kReadBlockBytes = 64 * 1024;

constexpr std::string_view kUsage =
    "usage: morvane-cli [--log LEVEL] mime FILE...\n"
    "       morvane-cli [--log LEVEL] mime --type TYPE | --name NAME | --bytes FILE|-\n"
    "       morvane-cli [--log LEVEL] hash FILE...\n"
    "       morvane-cli [--log LEVEL] classify [--page N] [--title T] < TEXT\n"
    "       morvane-cli [--log LEVEL] extract PATH | --uri URI | --stdin [--mime TYPE]\n"
    "                   [--name NAME] [--adapter-config] [--result-format unified|element_based]\n"
    "                   [--output-format NAME] [--structure] [--timeout SECS] [--events]\n"
    "                   [--print content|elements|warnings|structure|pages|meta|doc-meta|"
    "revisions|uris|children]...\n"
    "                   [--limit NAME=VALUE]... [--default-config] [--cache]\n"
    "                   [--cache-namespace NS] [--cache-ttl SECS]\n"
    "       morvane-cli [--log LEVEL] cache-key FILE [--mime TYPE] [configuration flags]\n"
    "       morvane-cli [--log LEVEL] engine-key --stdin | --bytes FILE [--mime TYPE] [--name NAME]\n"
    "                   [configuration flags]\n"
    "       morvane-cli [--log LEVEL] cache dir | stem KEY | stats\n"
    "                   | cleanup [--max-age-days D] [--max-size-mb M] [--fraction F]\n"
    "                   | write KEY [--namespace NS] [--ttl SECS] [--source PATH]\n"
    "                   | lookup KEY [--namespace NS] [--ttl SECS] [--source PATH]\n"
    "       morvane-cli [--log LEVEL] props [--ods] FILE\n"
    "       morvane-cli [--log LEVEL] zip-check FILE [--limit NAME=VALUE]...\n"
    "       morvane-cli [--log LEVEL] zip-part FILE NAME\n"
    "       morvane-cli [--log LEVEL] xml [--tree] FILE\n"
    "       morvane-cli [--log LEVEL] ole FILE\n"
    "       morvane-cli [--log LEVEL] embedded FILE --prefix P --label L [--max-archive-depth N]\n"
    "       morvane-cli [--log LEVEL] extractors\n"
    "LEVEL is one of error, warn, debug, trace.\n";

}  // namespace

int morvane_cli::usage_error(std::string_view problem) {
  std::fprintf(stderr, "morvane-cli: %.*s\n%.*s", static_cast<int>(problem.size()), problem.data(),
               static_cast<int>(kUsage.size()), kUsage.data());
  return kExitUsage;
}

namespace {

using morvane_cli::usage_error;

void print_error(const morvane::ExtractionError& error) {
  const std::string text = error.to_string();
  std::fprintf(stderr, "%s\n", text.c_str());
}

// Writes each event as one JSON line on standard error.
class StderrJsonSink final : public morvane::log::Sink {
 public:
  void write(const morvane::log::Event& event) override {
    using tamrel::json::Value;
    tamrel::json::Object fields;
    for (const auto& field : event.fields) {
      Value value = std::visit(
          [](const auto& v) -> Value {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, morvane::log::None>) {
              return Value(nullptr);
            } else if constexpr (std::is_same_v<T, std::string_view>) {
              return Value(std::string(v));
            } else {
              return Value(v);
            }
          },
          field.value);
      fields.insert_or_assign(std::string(field.name), std::move(value));
    }
    tamrel::json::Object line;
    line.insert_or_assign("level", Value(morvane::log::level_name(event.level)));
    line.insert_or_assign("target", Value(event.target));
    line.insert_or_assign("message", Value(event.message));
    line.insert_or_assign("fields", Value(std::move(fields)));
    const std::string text = tamrel::json::write(Value(std::move(line)));
    std::lock_guard lock(mutex_);
    std::fprintf(stderr, "%s\n", text.c_str());
  }

 private:
  std::mutex mutex_;
};

std::optional<morvane::log::Level> parse_level(std::string_view name) {
  using morvane::log::Level;
  if (name == "error") return Level::Error;
  if (name == "warn") return Level::Warn;
  if (name == "debug") return Level::Debug;
  if (name == "trace") return Level::Trace;
  return std::nullopt;
}

morvane::ExtractionError io_failure(std::string_view name, int error_number) {
  return morvane::ExtractionError::io(morvane::IoError::with_message(
      static_cast<std::errc>(error_number),
      fmt::format("{}: {}", name, std::strerror(error_number))));
}

// Feeds a file ("-" is standard input) to `consume` in blocks of 64 KiB.
morvane::Result<void> read_blocks(const std::string& name,
                                  const std::function<void(std::span<const char>)>& consume) {
  const int fd = name == "-" ? STDIN_FILENO : ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(io_failure(name, errno));
  std::vector<char> block(kReadBlockBytes);
  int failure = 0;
  while (true) {
    const ssize_t got = ::read(fd, block.data(), block.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) failure = errno;
    if (got <= 0) break;
    consume(std::span<const char>(block.data(), static_cast<std::size_t>(got)));
  }
  if (fd != STDIN_FILENO) ::close(fd);
  if (failure != 0) return std::unexpected(io_failure(name, failure));
  return {};
}

morvane::Result<std::string> read_all(const std::string& name) {
  std::string content;
  // One allocation up front when the size is known (a file, or standard input redirected from one).
  struct stat status {};
  const bool sized = name == "-" ? ::fstat(STDIN_FILENO, &status) == 0
                                 : ::stat(name.c_str(), &status) == 0;
  if (sized && S_ISREG(status.st_mode) && status.st_size > 0) {
    content.reserve(static_cast<std::size_t>(status.st_size));
  }
  const auto read = read_blocks(name, [&content](std::span<const char> block) {
    content.append(block.data(), block.size());
  });
  if (!read) return std::unexpected(read.error());
  return content;
}

void print_line(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
}

int print_result(const morvane::Result<std::string>& result) {
  if (!result) {
    print_error(result.error());
    return kExitFailure;
  }
  print_line(*result);
  return 0;
}

int run_mime(const std::vector<std::string>& args) {
  if (args.empty()) return usage_error("mime needs a file, or one of --type, --name, --bytes");
  const std::string& first = args[0];
  if (first == "--type" || first == "--name" || first == "--bytes") {
    if (args.size() != 2) return usage_error(first + " takes exactly one value");
    if (first == "--type") return print_result(morvane::validate_mime_type(args[1]));
    if (first == "--name") {
      return print_result(morvane::detect_mime_from_path(args[1], /*check_exists=*/false));
    }
    const auto content = read_all(args[1]);
    if (!content) return print_result(std::unexpected(content.error()));
    return print_result(morvane::detect_zip_container_mime(std::string_view(*content)));
  }
  for (const auto& arg : args) {
    if (arg.starts_with("--")) return usage_error("unknown option " + arg);
  }
  if (args.size() == 1) {
    return print_result(morvane::detect_or_validate_mime(std::filesystem::path(first), std::nullopt));
  }
  int status = 0;
  for (const auto& name : args) {
    const auto result = morvane::detect_or_validate_mime(std::filesystem::path(name), std::nullopt);
    if (result) {
      print_line(name + ": " + *result);
    } else {
      std::fflush(stdout);
      print_error(result.error());
      status = kExitFailure;
    }
  }
  return status;
}

// The name as b3sum prints it: a backslash or line feed in it is escaped, and the line then
// starts with a backslash.
std::pair<bool, std::string> escaped_name(std::string_view name) {
  std::string out;
  bool escaped = false;
  for (const char c : name) {
    if (c == '\\') {
      out += "\\\\";
      escaped = true;
    } else if (c == '\n') {
      out += "\\n";
      escaped = true;
    } else {
      out.push_back(c);
    }
  }
  return {escaped, out};
}

morvane::Result<std::string> blake3_of(const std::string& name) {
  tamrel::Blake3 hasher;
  const auto read = read_blocks(name, [&hasher](std::span<const char> block) {
    hasher.update(std::string_view(block.data(), block.size()));
  });
  if (!read) return std::unexpected(read.error());
  return tamrel::to_hex(hasher.finish());
}

int run_hash(const std::vector<std::string>& args) {
  if (args.empty()) return usage_error("hash needs at least one file");
  int status = 0;
  for (const auto& name : args) {
    const auto digest = blake3_of(name);
    if (!digest) {
      std::fflush(stdout);
      print_error(digest.error());
      status = kExitFailure;
      continue;
    }
    const auto [escaped, shown] = escaped_name(name);
    print_line(fmt::format("{}{}  {}", escaped ? "\\" : "", *digest, shown));
  }
  return status;
}

std::optional<std::uint32_t> parse_page(std::string_view text) {
  std::uint32_t page = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), page);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return page;
}

// Standard input as one text: mapped when it is a regular file (no copy), else read whole.
class StandardInputText {
 public:
  static morvane::Result<StandardInputText> open() {
    StandardInputText input;
    struct stat status {};
    if (::fstat(STDIN_FILENO, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
      const auto size = static_cast<std::size_t>(status.st_size);
      void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, STDIN_FILENO, 0);
      if (mapped != MAP_FAILED) {
        ::madvise(mapped, size, MADV_SEQUENTIAL);
        input.mapped_ = static_cast<const char*>(mapped);
        input.mapped_size_ = size;
        return input;
      }
    }
    auto content = read_all("-");
    if (!content) return std::unexpected(content.error());
    input.read_ = std::move(*content);
    return input;
  }

  StandardInputText(StandardInputText&& other) noexcept
      : mapped_(std::exchange(other.mapped_, nullptr)),
        mapped_size_(other.mapped_size_),
        read_(std::move(other.read_)) {}
  StandardInputText& operator=(StandardInputText&&) = delete;
  ~StandardInputText() {
    if (mapped_ != nullptr) ::munmap(const_cast<char*>(mapped_), mapped_size_);
  }

  [[nodiscard]] std::string_view text() const {
    return mapped_ != nullptr ? std::string_view(mapped_, mapped_size_) : std::string_view(read_);
  }

 private:
  StandardInputText() = default;

  const char* mapped_ = nullptr;
  std::size_t mapped_size_ = 0;
  std::string read_;
};

// Prints each element as it is made, so a large text never holds its whole element list.
class PrintingSink final : public morvane::ElementSink {
 public:
  void flush() {
    std::fwrite(out_.data(), 1, out_.size(), stdout);
    out_.clear();
  }

 protected:
  void accept(morvane::Element&& element) override {
    morvane::append_element_line(out_, element);
    if (out_.size() >= kFlushBytes) flush();
  }

 private:
  static constexpr std::size_t kFlushBytes = 1 << 20;
  std::string out_;
};

int run_classify(const std::vector<std::string>& args) {
  std::optional<std::uint32_t> page;
  std::optional<std::string> title;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg != "--page" && arg != "--title") return usage_error("unknown argument " + arg);
    if (i + 1 >= args.size()) return usage_error(arg + " needs a value");
    const std::string& value = args[++i];
    if (arg == "--title") {
      title = value;
      continue;
    }
    page = parse_page(value);
    if (!page) return usage_error("--page needs a number from 0 to 4294967295");
  }
  const auto input = StandardInputText::open();
  if (!input) return print_result(std::unexpected(input.error()));

  PrintingSink sink;
  morvane::elements_from_text(sink, input->text(), page, title);
  sink.flush();
  return std::fflush(stdout) == 0 ? 0 : kExitFailure;
}

// ---- extract ----

std::atomic<bool> g_interrupted{false};

extern "C" void on_interrupt(int /*signal*/) { g_interrupted.store(true); }

enum class PrintItem {
  Content, Elements, Warnings, Structure, Pages, Meta, DocMeta, Revisions, Uris, Children
};

std::optional<PrintItem> parse_print_item(std::string_view name) {
  if (name == "content") return PrintItem::Content;
  if (name == "elements") return PrintItem::Elements;
  if (name == "warnings") return PrintItem::Warnings;
  if (name == "structure") return PrintItem::Structure;
  if (name == "pages") return PrintItem::Pages;
  if (name == "meta") return PrintItem::Meta;
  if (name == "doc-meta") return PrintItem::DocMeta;
  if (name == "revisions") return PrintItem::Revisions;
  if (name == "uris") return PrintItem::Uris;
  if (name == "children") return PrintItem::Children;
  return std::nullopt;
}

struct ExtractOptions {
  std::optional<std::string> path;
  std::optional<std::string> uri;
  bool from_stdin = false;
  std::optional<std::string> mime_type;
  std::optional<std::string> source_name;
  morvane_cli::ConfigFlags config_flags;
  std::optional<morvane::ResultFormat> result_format;
  bool structure = false;
  std::optional<std::uint64_t> timeout_secs;
  bool events = false;
  std::vector<PrintItem> prints;
  std::optional<morvane::SecurityLimits> security_limits;
};

// Parses the extract arguments; a usage problem is returned as its text.
std::expected<ExtractOptions, std::string> parse_extract_options(
    const std::vector<std::string>& args) {
  ExtractOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= args.size()) return std::nullopt;
      return args[++i];
    };
    auto config_flag = morvane_cli::take_config_flag(args, i, options.config_flags);
    if (!config_flag) return std::unexpected(config_flag.error());
    if (*config_flag) continue;
    if (arg == "--stdin" || arg == "--structure" || arg == "--events") {
      if (arg == "--stdin") options.from_stdin = true;
      if (arg == "--structure") options.structure = true;
      if (arg == "--events") options.events = true;
      continue;
    }
    if (!arg.starts_with("--")) {
      if (options.path) return std::unexpected("extract takes one input");
      options.path = arg;
      continue;
    }
    const auto given = value();
    if (!given) return std::unexpected(arg + " needs a value");
    if (arg == "--uri") {
      options.uri = *given;
    } else if (arg == "--mime") {
      options.mime_type = *given;
    } else if (arg == "--name") {
      options.source_name = *given;
    } else if (arg == "--result-format") {
      if (*given == "unified") {
        options.result_format = morvane::ResultFormat::Unified;
      } else if (*given == "element_based") {
        options.result_format = morvane::ResultFormat::ElementBased;
      } else {
        return std::unexpected("--result-format is unified or element_based");
      }
    } else if (arg == "--timeout") {
      std::uint64_t seconds = 0;
      const auto [end, error] =
          std::from_chars(given->data(), given->data() + given->size(), seconds);
      if (given->empty() || error != std::errc() || end != given->data() + given->size()) {
        return std::unexpected("--timeout needs a whole number of seconds");
      }
      options.timeout_secs = seconds;
    } else if (arg == "--limit") {
      if (auto applied = morvane_cli::apply_limit_flag(options.security_limits, *given); !applied) {
        return std::unexpected(applied.error());
      }
    } else if (arg == "--print") {
      const auto item = parse_print_item(*given);
      if (!item) return std::unexpected("unknown --print item " + *given);
      options.prints.push_back(*item);
    } else {
      return std::unexpected("unknown option " + arg);
    }
  }
  const int sources = (options.path ? 1 : 0) + (options.uri ? 1 : 0) + (options.from_stdin ? 1 : 0);
  if (sources != 1) return std::unexpected("extract needs exactly one of PATH, --uri, --stdin");
  if (options.prints.empty()) options.prints.push_back(PrintItem::Content);
  return options;
}

morvane::ExtractionConfig extract_config(const ExtractOptions& options) {
  morvane::ExtractionConfig config = morvane_cli::config_from_flags(options.config_flags);
  if (options.result_format) config.result_format = *options.result_format;
  if (options.structure) config.include_document_structure = true;
  if (options.timeout_secs) config.extraction_timeout_secs = *options.timeout_secs;
  if (options.security_limits) config.security_limits = options.security_limits;
  return config;
}

// Standard input, read up to the configuration's file-size limit.
morvane::Result<std::vector<std::uint8_t>> read_standard_input(std::uint64_t max_bytes) {
  struct stat status {};
  const std::uint64_t hint = ::fstat(STDIN_FILENO, &status) == 0 && S_ISREG(status.st_mode)
                                 ? static_cast<std::uint64_t>(status.st_size)
                                 : 0;
  auto bytes = morvane::read_at_most(STDIN_FILENO, hint, max_bytes);
  if (bytes && bytes->size() > max_bytes) {
    return std::unexpected(morvane::ExtractionError::security(
        morvane::SecurityViolation::content_too_large(bytes->size(), max_bytes)));
  }
  return bytes;
}

// Writes each engine event as one line on standard error as it happens.
class StderrEventObserver final : public morvane::EngineObserver {
 public:
  void record(morvane::EngineEvent event) override {
    const std::string value = event.value ? fmt::format("{:g}", *event.value) : "-";
    const std::string line = fmt::format("event\t{}\t{}\t{}\n", event.name, value,
                                         event.message ? *event.message : "-");
    std::fwrite(line.data(), 1, line.size(), stderr);
  }
};

void append_structure(std::string& out, const morvane::ExtractedDocument& document) {
  if (!document.document) return;
  const morvane::DocumentStructure& structure = *document.document;
  for (std::size_t i = 0; i < structure.nodes.size(); ++i) {
    const morvane::DocumentNode& node = structure.nodes[i];
    out += fmt::format("node\t{}\t{}\t{}\t{}\n", i,
                       node.parent ? std::to_string(*node.parent) : std::string("-"),
                       morvane::node_type_name(node.content), node.id);
  }
  for (const auto& relationship : structure.relationships) {
    out += fmt::format("rel\t{}\t{}\t{}\n", morvane::relationship_kind_name(relationship.kind),
                       relationship.source, relationship.target);
  }
}

void append_pages(std::string& out, const morvane::ExtractedDocument& document) {
  if (!document.pages) return;
  for (const auto& page : *document.pages) {
    std::string images;
    for (const std::uint32_t index : page.image_indices) {
      if (!images.empty()) images.push_back(',');
      images += std::to_string(index);
    }
    out += fmt::format("page\t{}\t{}\t", page.page_number, images.empty() ? "-" : images);
    morvane::append_escaped_field(out, page.content);
    out.push_back('\n');
  }
}

void append_meta(std::string& out, const morvane::ExtractedDocument& document) {
  out += fmt::format("mime_type\t{}\n", document.mime_type);
  out += fmt::format("output_format\t{}\n", document.metadata.output_format.value_or("-"));
  out += fmt::format("counts\tpages={} tables={} images={}\n", document.counts.pages,
                     document.counts.tables, document.counts.images);
  for (const auto& [key, value] : document.metadata.additional) {
    out += "additional.";
    morvane::append_escaped_field(out, key);
    out.push_back('\t');
    out += tamrel::json::write(value);
    out.push_back('\n');
  }
}

// The typed metadata fields that are present, lists as compact JSON arrays.
void append_doc_meta(std::string& out, const morvane::Metadata& metadata) {
  const auto text = [&](std::string_view name, const std::optional<std::string>& value) {
    if (!value) return;
    out += name;
    out.push_back('\t');
    morvane::append_escaped_field(out, *value);
    out.push_back('\n');
  };
  const auto list = [&](std::string_view name, const std::optional<std::vector<std::string>>& value) {
    if (!value) return;
    tamrel::json::Array array;
    for (const auto& item : *value) array.emplace_back(item);
    out += name;
    out.push_back('\t');
    morvane::append_escaped_field(out, tamrel::json::write(tamrel::json::Value(std::move(array))));
    out.push_back('\n');
  };
  text("title", metadata.title);
  text("subject", metadata.subject);
  list("authors", metadata.authors);
  list("keywords", metadata.keywords);
  text("language", metadata.language);
  text("created_at", metadata.created_at);
  text("modified_at", metadata.modified_at);
  text("created_by", metadata.created_by);
  text("modified_by", metadata.modified_by);
}

std::string_view revision_kind_name(morvane::RevisionKind kind) {
  switch (kind) {
    case morvane::RevisionKind::Insertion: return "insertion";
    case morvane::RevisionKind::Deletion: return "deletion";
    case morvane::RevisionKind::FormatChange: return "format_change";
    case morvane::RevisionKind::Comment: return "comment";
  }
  return "insertion";
}

std::string revision_anchor_text(const std::optional<morvane::RevisionAnchor>& anchor) {
  if (!anchor) return "-";
  using Kind = morvane::RevisionAnchor::Kind;
  switch (anchor->kind) {
    case Kind::Paragraph: return fmt::format("paragraph:{}", anchor->index);
    case Kind::TableCell:
      return fmt::format("table_cell:{},{},{}", anchor->table_index, anchor->row, anchor->col);
    case Kind::Page: return fmt::format("page:{}", anchor->index);
    case Kind::Slide: return fmt::format("slide:{}", anchor->index);
    case Kind::Sheet: return fmt::format("sheet:{},{}", anchor->index, anchor->name.value_or(""));
  }
  return "-";
}

std::string revision_delta_text(const morvane::RevisionDelta& delta) {
  std::vector<std::string> pieces;
  for (const auto& line : delta.content) {
    const char mark = line.kind == morvane::DiffLine::Kind::Added     ? '+'
                      : line.kind == morvane::DiffLine::Kind::Removed ? '-'
                                                                      : ' ';
    pieces.push_back(mark + line.text);
  }
  for (const auto& change : delta.table_changes) {
    pieces.push_back(fmt::format("cell:{},{}:{}->{}", change.row, change.col, change.from, change.to));
  }
  for (const auto& change : delta.property_changes) {
    pieces.push_back(fmt::format("{}:{}->{}", change.name, change.from.value_or("(none)"),
                                 change.to.value_or("(none)")));
  }
  if (pieces.empty()) return "-";
  std::string joined;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) joined.push_back(';');
    joined += pieces[i];
  }
  return joined;
}

std::string_view uri_kind_name(morvane::UriKind kind) {
  switch (kind) {
    case morvane::UriKind::Hyperlink: return "hyperlink";
    case morvane::UriKind::Image: return "image";
    case morvane::UriKind::Anchor: return "anchor";
    case morvane::UriKind::Citation: return "citation";
    case morvane::UriKind::Reference: return "reference";
    case morvane::UriKind::Email: return "email";
  }
  return "hyperlink";
}

void append_fields(std::string& out, std::initializer_list<std::string_view> fields) {
  bool first = true;
  for (const std::string_view field : fields) {
    if (!first) out.push_back('\t');
    first = false;
    morvane::append_escaped_field(out, field);
  }
  out.push_back('\n');
}

void append_revisions(std::string& out, const morvane::ExtractedDocument& document) {
  if (!document.revisions) return;
  for (const auto& revision : *document.revisions) {
    append_fields(out, {"revision", revision.revision_id, revision_kind_name(revision.kind),
                        revision.author.value_or("-"), revision_anchor_text(revision.anchor),
                        revision_delta_text(revision.delta)});
  }
}

void append_uris(std::string& out, const morvane::ExtractedDocument& document) {
  if (!document.uris) return;
  for (const auto& uri : *document.uris) {
    append_fields(out, {"uri", uri_kind_name(uri.kind), uri.url, uri.label.value_or("-")});
  }
}

void append_children(std::string& out, const morvane::ExtractedDocument& document) {
  if (!document.children) return;
  for (const auto& child : *document.children) {
    const std::string content = child.result ? child.result->content : std::string();
    append_fields(out, {"child", child.path, child.mime_type, content});
  }
}

void print_document(const morvane::ExtractedDocument& document,
                    const std::vector<PrintItem>& prints) {
  for (const PrintItem item : prints) {
    std::string out;
    switch (item) {
      case PrintItem::Content:
        std::fwrite(document.content.data(), 1, document.content.size(), stdout);
        out = "\n";
        break;
      case PrintItem::Elements:
        if (document.elements) {
          for (const auto& element : *document.elements) morvane::append_element_line(out, element);
        }
        break;
      case PrintItem::Warnings:
        for (const auto& warning : document.processing_warnings) {
          morvane::append_escaped_field(out, warning.source);
          out.push_back('\t');
          morvane::append_escaped_field(out, warning.message);
          out.push_back('\n');
        }
        break;
      case PrintItem::Structure:
        append_structure(out, document);
        break;
      case PrintItem::Pages:
        append_pages(out, document);
        break;
      case PrintItem::Meta:
        append_meta(out, document);
        break;
      case PrintItem::DocMeta:
        append_doc_meta(out, document.metadata);
        break;
      case PrintItem::Revisions:
        append_revisions(out, document);
        break;
      case PrintItem::Uris:
        append_uris(out, document);
        break;
      case PrintItem::Children:
        append_children(out, document);
        break;
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
  }
}

int run_extract(const std::vector<std::string>& args) {
  const auto options = parse_extract_options(args);
  if (!options) return usage_error(options.error());
  const morvane::ExtractionConfig config = extract_config(*options);

  morvane::DocumentExtractorInput input;
  input.mime_type = options->mime_type;
  input.source_name = options->source_name;
  if (options->from_stdin) {
    auto bytes = read_standard_input(morvane::max_file_bytes(config));
    if (!bytes) return print_result(std::unexpected(std::move(bytes.error())));
    input.kind = morvane::ExtractorInputKind::Bytes;
    input.bytes = std::move(*bytes);
  } else {
    input.kind = morvane::ExtractorInputKind::Uri;
    input.uri = options->path ? *options->path : *options->uri;
  }

  const auto engine = morvane::ExtractionEngine::create(
      nullptr, options->events ? std::make_shared<StderrEventObserver>() : nullptr);
  struct sigaction action {};
  action.sa_handler = on_interrupt;
  ::sigemptyset(&action.sa_mask);
  ::sigaction(SIGINT, &action, nullptr);

  auto run = morvane::start_engine_extract(engine, std::move(input), config);
  if (!run) return print_result(std::unexpected(std::move(run.error())));
  while (!(*run)->wait_for(std::chrono::milliseconds(50))) {
    if (g_interrupted.load()) (*run)->cancel();
  }
  auto result = (*run)->get();
  if (!result) return print_result(std::unexpected(std::move(result.error())));
  for (const auto& document : result->results) print_document(document, options->prints);
  const int status = std::fflush(stdout) == 0 ? 0 : kExitFailure;
  // Everything is written: leave without freeing the result piece by piece, which for a large
  // document takes longer than the operating system's release of the whole process.
  std::_Exit(status);
}

int run_extractors(const std::vector<std::string>& args) {
  if (!args.empty()) return usage_error("extractors takes no arguments");
  if (auto registered = morvane::ensure_default_extractors(); !registered) {
    return print_result(std::unexpected(std::move(registered.error())));
  }
  std::string out;
  {
    const auto shared = morvane::global_extractor_registry();
    std::shared_lock lock(shared->mutex);
    for (const std::string& name : morvane::list_extractor_names(shared->registry)) {
      const auto entry = morvane::find_extractor_by_name(shared->registry, name);
      if (!entry) continue;
      std::string mime_types;
      for (const std::string_view mime_type : entry->supported_mime_types()) {
        if (!mime_types.empty()) mime_types.push_back(',');
        mime_types.append(mime_type);
      }
      out += fmt::format("{}\t{}\t{}\t{}\n", name, entry->priority(), entry->version(), mime_types);
    }
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : kExitFailure;
}


}  // namespace

int main(int argc, char** argv) {
  // With TZ unset, libc looks at the zone file again on every local-time conversion, and libzip
  // converts the time of every archive entry. The same zone, named once, is read once.
  ::setenv("TZ", ":/etc/localtime", /*overwrite=*/0);
  std::vector<std::string> args;
  std::optional<morvane::log::Level> log_level;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--log") {
      if (i + 1 >= argc) return usage_error("--log needs a level");
      log_level = parse_level(argv[++i]);
      if (!log_level) return usage_error(fmt::format("unknown log level {}", argv[i]));
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      std::fwrite(kUsage.data(), 1, kUsage.size(), stdout);
      return 0;
    }
    args.emplace_back(arg);
  }
  if (args.empty()) return usage_error("no command given");
  if (log_level) morvane::log::install_sink(std::make_shared<StderrJsonSink>(), *log_level);

  const std::string command = args.front();
  args.erase(args.begin());
  if (command == "mime") return run_mime(args);
  if (command == "hash") return run_hash(args);
  if (command == "classify") return run_classify(args);
  if (command == "extract") return run_extract(args);
  if (command == "extractors") return run_extractors(args);
  if (command == "props") return morvane_cli::run_props(args);
  if (command == "zip-check") return morvane_cli::run_zip_check(args);
  if (command == "zip-part") return morvane_cli::run_zip_part(args);
  if (command == "xml") return morvane_cli::run_xml(args);
  if (command == "ole") return morvane_cli::run_ole(args);
  if (command == "embedded") return morvane_cli::run_embedded(args);
  if (command == "cache-key") return morvane_cli::run_cache_key(args);
  if (command == "engine-key") return morvane_cli::run_engine_key(args);
  if (command == "cache") return morvane_cli::run_cache(args);
  return usage_error("unknown command " + command);
}
