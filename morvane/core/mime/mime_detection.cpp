#include "morvane/core/mime/mime_detection.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "base/regular_file.h"
#include "base/utf8.h"
#include "morvane/core/io/file_bytes.h"
#include "morvane/core/log/log.h"
#include "morvane/core/mime/byte_order.h"
#include "morvane/core/mime/extension_guesser.h"
#include "morvane/core/mime/format_table.h"
#include "morvane/core/mime/magic_signatures.h"
#include "morvane/core/mime/text_rules.h"

namespace morvane {
namespace {

constexpr std::string_view kTarget = "morvane::core::mime";
constexpr std::string_view kOdfPrefix = "application/vnd.oasis.opendocument.";
constexpr std::string_view kDocTagsMime = "text/vnd.docling.doctags";

using Bytes = std::span<const std::uint8_t>;

// The path as people see it: its bytes, with ill-formed UTF-8 replaced.
std::string display_path(const std::filesystem::path& path) {
  const std::string& native = path.native();
  return decode_utf8_lossy(
      Bytes(reinterpret_cast<const std::uint8_t*>(native.data()), native.size()));
}

std::string lower_case(std::string_view text) {
  const bool ascii = std::all_of(text.begin(), text.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) return mime_bytes::ascii_lowered(text);
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
      .toLower(icu::Locale::getRoot())
      .toUTF8String(out);
  return out;
}

// The extension of the path's last component: the text after its final dot. A name without a
// dot, or whose only dot is its first character, has none; a name ending in a dot has an empty
// one. An extension that is not valid UTF-8 counts as absent.
std::optional<std::string> path_extension(const std::filesystem::path& path) {
  std::string_view rest = path.native();
  std::string_view name;
  while (!rest.empty()) {
    const auto slash = rest.rfind('/');
    const std::string_view component =
        slash == std::string_view::npos ? rest : rest.substr(slash + 1);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(0, slash);
    if (component.empty() || component == ".") continue;  // "a/" and "a/." name "a"
    name = component;
    break;
  }
  if (name.empty() || name == "..") return std::nullopt;
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  const std::string_view extension = name.substr(dot + 1);
  if (!tamrel::utf8::is_valid(extension)) return std::nullopt;
  return std::string(extension);
}

Result<std::string> extension_lookup(const std::filesystem::path& path) {
  const std::optional<std::string> extension = path_extension(path);
  const std::optional<std::string> lowered =
      extension ? std::optional<std::string>(lower_case(*extension)) : std::nullopt;
  std::string shown;
  if (log::enabled(log::Level::Debug)) {
    shown = display_path(path);
    log::emit(log::Level::Debug, kTarget, "detecting MIME type from path",
              {log::document_field("path", shown),
               lowered ? log::document_field("extension", *lowered) : log::absent_field("extension")});
  }
  if (lowered) {
    const auto found = EXT_TO_MIME->find(*lowered);
    if (found != EXT_TO_MIME->end()) {
      if (log::enabled(log::Level::Debug)) {
        log::emit(log::Level::Debug, kTarget, "matched via EXT_TO_MIME",
                  {log::document_field("ext", *lowered), log::field("mime_type", found->second)});
      }
      return std::string(found->second);
    }
    const auto guess = guess_mime_from_extension(*extension);
    if (log::enabled(log::Level::Debug)) {
      log::emit(log::Level::Debug, kTarget, "guessed MIME type from extension",
                {guess ? log::field("guess", *guess) : log::absent_field("guess")});
    }
    if (guess) return std::string(*guess);
    return std::unexpected(ExtractionError::unsupported_format("Unknown extension: ." + *lowered));
  }
  return std::unexpected(ExtractionError::validation(
      "Could not determine MIME type from file path: " + display_path(path)));
}

ExtractionError file_does_not_exist(const std::filesystem::path& path) {
  return ExtractionError::io(IoError::not_found("File does not exist: " + display_path(path)));
}

bool metadata_readable(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

bool refused_as_not_regular(const ExtractionError& error) {
  const IoError* io = error.io_error();
  return io != nullptr && (io->code() == tamrel::not_a_regular_file_error() ||
                           io->code() == std::error_code(EISDIR, std::system_category()));
}

// One read call of at most `capacity` bytes (retried only when interrupted).
std::size_t read_head(int fd, std::uint8_t* out, std::size_t capacity) {
  while (true) {
    const ssize_t got = ::read(fd, out, capacity);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return 0;
  }
}

bool contains_bytes(Bytes bytes, std::string_view needle) {
  const std::string_view haystack(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return haystack.find(needle) != std::string_view::npos;
}

// Office and iWork part names searched in raw ZIP bytes; iWork names come first here.
constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kRawZipPartNames = {{
    {"Index/CalculationEngine.iwa", "application/x-iwork-numbers-sffnumbers"},
    {"Index/Presentation.iwa", "application/x-iwork-keynote-sffkey"},
    {"Index/Slide-", "application/x-iwork-keynote-sffkey"},
    {"Index/Slide_", "application/x-iwork-keynote-sffkey"},
    {"Index/Document.iwa", "application/x-iwork-pages-sffpages"},
    {"word/document.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {"xl/workbook.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {"ppt/presentation.xml",
     "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
}};

bool is_supported_or_image(std::string_view mime_type) {
  return SUPPORTED_MIME_TYPES->contains(mime_type) ||
         (mime_type.size() >= 6 && mime_type.starts_with("image/"));
}

// Step 1 of content detection: the signature detector's answer, refined for containers and XML.
std::optional<std::string> signature_answer(Bytes bytes) {
  const auto magic = detect_magic_mime(bytes);
  if (!magic) return std::nullopt;
  if (magic->starts_with(kOdfPrefix)) {
    return std::string(sniff_zip_entries_mime(bytes).value_or("application/zip"));
  }
  if (*magic == "application/zip") {
    if (const auto container = sniff_zip_entries_mime(bytes)) return std::string(*container);
    for (const auto& [name, type] : kRawZipPartNames) {
      if (contains_bytes(bytes, name)) return std::string(type);
    }
  }
  if (!is_supported_or_image(*magic)) return std::nullopt;
  if (*magic == "text/xml" || *magic == "application/xml") {
    const std::string head =
        decode_utf8_lossy(bytes.first(std::min(bytes.size(), MimeDetectionLimits::kXmlDialectBytes)));
    if (const auto dialect = detect_xml_dialect_mime(head)) return std::string(*dialect);
  }
  return std::string(*magic);
}

void note_content_preferred(const std::filesystem::path& path, std::string_view extension_mime,
                            std::string_view magic_mime) {
  if (!log::enabled(log::Level::Debug)) return;
  const std::string shown = display_path(path);
  log::emit(log::Level::Debug, kTarget, "extension/content MIME disagree; preferring content",
            {log::document_field("path", shown), log::field("extension_mime", extension_mime),
             log::field("magic_mime", magic_mime)});
}

// Steps 5 to 8 of deciding a file's type: the type chosen from the extension type and content.
std::string choose_by_content(const std::filesystem::path& path, const tamrel::UniqueFd& file,
                              const std::string& extension_mime) {
  std::array<std::uint8_t, MimeDetectionLimits::kFileHeadBytes> head;
  const std::size_t got = read_head(file.get(), head.data(), head.size());
  if (got == 0) return extension_mime;
  const auto content = detect_zip_container_mime(Bytes(head.data(), got));
  if (!content) return extension_mime;
  const std::string& content_mime = *content;

  if (content_mime == "application/zip" || content_mime.starts_with(kOdfPrefix)) {
    if (const auto container = identify_zip_container_file(file.get())) {
      if (*container == extension_mime) return extension_mime;
      note_content_preferred(path, extension_mime, *container);
      return std::string(*container);
    }
  }

  if (content_mime == "text/plain") return extension_mime;
  // DocTags files are XML-shaped by design: XML content under the DocTags extension whose root
  // element is "doctag" stays DocTags. Every other XML-shaped file keeps the content's answer.
  if ((content_mime == "text/xml" || content_mime == "application/xml") &&
      extension_mime == kDocTagsMime) {
    const auto root = xml_root_start_tag(
        std::string_view(reinterpret_cast<const char*>(head.data()), got));
    if (root && xml_tag_name(*root) == "doctag") return extension_mime;
  }
  if (content_mime == "application/json" && is_json_like_mime(extension_mime)) {
    return extension_mime;
  }
  if ((content_mime == "text/xml" || content_mime == "application/xml") &&
      extension_mime != "application/xml" &&
      (extension_mime.ends_with("+xml") ||
       extension_mime.find("xml+") != std::string::npos)) {
    return extension_mime;
  }
  if (content_mime != extension_mime && validate_mime_type(content_mime)) {
    note_content_preferred(path, extension_mime, content_mime);
    return content_mime;
  }
  return extension_mime;
}

}  // namespace

Result<std::string> detect_mime_from_path(const std::filesystem::path& path, bool check_exists) {
  if (check_exists && !metadata_readable(path)) return std::unexpected(file_does_not_exist(path));
  return extension_lookup(path);
}

Result<std::string> validate_mime_type(std::string_view mime_type) {
  if (SUPPORTED_MIME_TYPES->contains(mime_type)) {
    if (log::enabled(log::Level::Trace)) {
      log::emit(log::Level::Trace, kTarget, "MIME type validated (exact match)",
                {log::field("mime_type", mime_type)});
    }
    return std::string(mime_type);
  }
  if (mime_type.size() >= 6 && mime_type.starts_with("image/")) {
    if (log::enabled(log::Level::Trace)) {
      log::emit(log::Level::Trace, kTarget, "MIME type validated (image prefix)",
                {log::field("mime_type", mime_type)});
    }
    return std::string(mime_type);
  }
  const auto equal_ignoring_ascii_case = [mime_type](std::string_view entry) {
    return entry.size() == mime_type.size() &&
           std::equal(entry.begin(), entry.end(), mime_type.begin(), [](char a, char b) {
             return mime_bytes::ascii_lower(a) == mime_bytes::ascii_lower(b);
           });
  };
  for (const std::string_view entry : SUPPORTED_MIME_TYPES.get()) {
    if (equal_ignoring_ascii_case(entry)) {
      if (log::enabled(log::Level::Trace)) {
        log::emit(log::Level::Trace, kTarget, "MIME type validated (case-insensitive)",
                  {log::field("mime_type", mime_type), log::field("matched", entry)});
      }
      return std::string(entry);
    }
  }
  if (log::enabled(log::Level::Debug)) {
    log::emit(log::Level::Debug, kTarget, "MIME type not in supported set",
              {log::field("mime_type", mime_type)});
  }
  return std::unexpected(ExtractionError::unsupported_format(std::string(mime_type)));
}

Result<std::string> detect_zip_container_mime(std::span<const std::uint8_t> bytes) {
  if (auto answer = signature_answer(bytes)) return std::move(*answer);
  if (bytes.size() >= 4) {
    if (bytes[0] == 0xFF && bytes[1] == 0x57 && bytes[2] == 0x50 && bytes[3] == 0x43) {
      return std::string("application/vnd.wordperfect");
    }
    if (bytes[0] == '!' && bytes[1] == 'B' && bytes[2] == 'D' && bytes[3] == 'N') {
      return std::string("application/vnd.ms-outlook-pst");
    }
  }
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!tamrel::utf8::is_valid(text)) {
    return std::unexpected(
        ExtractionError::unsupported_format("Could not determine MIME type from bytes"));
  }
  return std::string(text_rules_mime(text));
}

bool is_json_like_mime(std::string_view mime_type) {
  if (mime_type == "application/json") return false;
  return mime_type.ends_with("+json") || mime_type == "application/jsonl" ||
         mime_type == "application/x-ndjson" || mime_type == "application/x-jsonlines";
}

Result<std::string> detect_or_validate_mime(const std::optional<std::filesystem::path>& path,
                                            const std::optional<std::string>& mime_type) {
  if (mime_type) {
    if (log::enabled(log::Level::Debug)) {
      log::emit(log::Level::Debug, kTarget, "validating caller-provided MIME type",
                {log::field("mime_type", std::string_view(*mime_type))});
    }
    return validate_mime_type(*mime_type);
  }
  if (!path) {
    return std::unexpected(ExtractionError::validation("Must provide either path or mime_type"));
  }
  if (!metadata_readable(*path)) return std::unexpected(file_does_not_exist(*path));
  // A FIFO, socket, device or directory is refused before anything could wait on it; a file
  // that exists but cannot be opened is still typed by its extension.
  auto file = open_read_only_file(*path);
  if (!file && refused_as_not_regular(file.error())) return std::unexpected(std::move(file.error()));
  auto extension_mime = extension_lookup(*path);
  if (!extension_mime || !file) return extension_mime;
  return validate_mime_type(choose_by_content(*path, *file, *extension_mime));
}

}  // namespace morvane
