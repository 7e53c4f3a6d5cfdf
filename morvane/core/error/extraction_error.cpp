#include "morvane/core/error/extraction_error.h"

#include <fmt/format.h>

#include <array>
#include <cmath>

namespace morvane {

IoError IoError::from_errno(int error_number) {
  return from_error_code(std::error_code(error_number, std::system_category()));
}

IoError IoError::from_error_code(std::error_code code) {
  IoError error;
  error.code_ = code;
  error.text_ = code.message();
  return error;
}

IoError IoError::with_message(std::errc kind, std::string message) {
  IoError error;
  error.code_ = std::make_error_code(kind);
  error.text_ = std::move(message);
  return error;
}

namespace {

constexpr std::array<std::string_view, 11> kViolationNames = {
    "ZipBombDetected",   "ArchiveTooLarge", "TooManyFiles",     "NestingTooDeep",
    "ContentTooLarge",   "EntityTooLong",   "TooManyIterations", "XmlDepthExceeded",
    "TooManyCells",      "TooManyPages",    "UnreadableEntry"};

// Field names of each violation kind's two counts, in declaration order.
constexpr std::array<std::array<std::string_view, 2>, 11> kViolationFields = {{
    {"compressed_size", "uncompressed_size"},
    {"size", "max"},
    {"count", "max"},
    {"depth", "max"},
    {"size", "max"},
    {"length", "max"},
    {"count", "max"},
    {"depth", "max"},
    {"cells", "max"},
    {"count", "max"},
    {"index", ""},
}};

// The shortest round-trip form of a float that always shows it is one ("250.0", "1.5").
std::string float_for_diagnostic(double value) {
  std::string text = fmt::format("{}", value);
  if (std::isfinite(value) && text.find_first_of(".e") == std::string::npos) {
    text += ".0";
  }
  return text;
}

std::string quoted_for_diagnostic(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

}  // namespace

SecurityViolation SecurityViolation::zip_bomb_detected(std::uint64_t compressed_size,
                                                       std::uint64_t uncompressed_size,
                                                       double ratio) {
  SecurityViolation violation(Kind::ZipBombDetected, compressed_size, uncompressed_size);
  violation.ratio_ = ratio;
  return violation;
}
SecurityViolation SecurityViolation::archive_too_large(std::uint64_t size, std::uint64_t max) {
  return {Kind::ArchiveTooLarge, size, max};
}
SecurityViolation SecurityViolation::too_many_files(std::uint64_t count, std::uint64_t max) {
  return {Kind::TooManyFiles, count, max};
}
SecurityViolation SecurityViolation::nesting_too_deep(std::uint64_t depth, std::uint64_t max) {
  return {Kind::NestingTooDeep, depth, max};
}
SecurityViolation SecurityViolation::content_too_large(std::uint64_t size, std::uint64_t max) {
  return {Kind::ContentTooLarge, size, max};
}
SecurityViolation SecurityViolation::entity_too_long(std::uint64_t length, std::uint64_t max) {
  return {Kind::EntityTooLong, length, max};
}
SecurityViolation SecurityViolation::too_many_iterations(std::uint64_t count, std::uint64_t max) {
  return {Kind::TooManyIterations, count, max};
}
SecurityViolation SecurityViolation::xml_depth_exceeded(std::uint64_t depth, std::uint64_t max) {
  return {Kind::XmlDepthExceeded, depth, max};
}
SecurityViolation SecurityViolation::too_many_cells(std::uint64_t cells, std::uint64_t max) {
  return {Kind::TooManyCells, cells, max};
}
SecurityViolation SecurityViolation::too_many_pages(std::uint64_t count, std::uint64_t max) {
  return {Kind::TooManyPages, count, max};
}
SecurityViolation SecurityViolation::unreadable_entry(std::uint64_t index, std::string reason) {
  SecurityViolation violation(Kind::UnreadableEntry, index, 0);
  violation.reason_ = std::move(reason);
  return violation;
}

std::string_view SecurityViolation::kind_name() const {
  return kViolationNames[static_cast<std::size_t>(kind_)];
}

std::string SecurityViolation::text() const {
  const auto a = first_;
  const auto b = second_;
  switch (kind_) {
    case Kind::ZipBombDetected:
      return fmt::format(
          "Potential ZIP bomb detected: compressed {}B -> uncompressed {}B (ratio: {:.1f}:1)", a, b,
          ratio_);
    case Kind::ArchiveTooLarge:
      return fmt::format("Archive too large: {} bytes (max: {} bytes)", a, b);
    case Kind::TooManyFiles:
      return fmt::format("Archive has too many files: {} (max: {})", a, b);
    case Kind::NestingTooDeep:
      return fmt::format("Nesting too deep: {} levels (max: {})", a, b);
    case Kind::ContentTooLarge:
      return fmt::format("Content too large: {} bytes (max: {} bytes)", a, b);
    case Kind::EntityTooLong:
      return fmt::format("Entity too long: {} chars (max: {})", a, b);
    case Kind::TooManyIterations:
      return fmt::format("Too many iterations: {} (max: {})", a, b);
    case Kind::XmlDepthExceeded:
      return fmt::format("XML depth exceeded: {} (max: {})", a, b);
    case Kind::TooManyCells:
      return fmt::format("Too many table cells: {} (max: {})", a, b);
    case Kind::TooManyPages:
      return fmt::format(
          "Document has too many pages: {} (max: {}). Raise `security_limits.max_pages` if this "
          "document is legitimate, or split it before extraction.",
          a, b);
    case Kind::UnreadableEntry:
      return fmt::format("Archive entry {} could not be read for security accounting: {}", a,
                         reason_);
  }
  return {};
}

std::string SecurityViolation::diagnostic() const {
  const auto& names = kViolationFields[static_cast<std::size_t>(kind_)];
  switch (kind_) {
    case Kind::ZipBombDetected:
      return fmt::format("{} {{ {}: {}, {}: {}, ratio: {} }}", kind_name(), names[0], first_,
                         names[1], second_, float_for_diagnostic(ratio_));
    case Kind::UnreadableEntry:
      return fmt::format("{} {{ {}: {}, reason: {} }}", kind_name(), names[0], first_,
                         quoted_for_diagnostic(reason_));
    default:
      return fmt::format("{} {{ {}: {}, {}: {} }}", kind_name(), names[0], first_, names[1],
                         second_);
  }
}

namespace {

constexpr std::array<std::string_view, ExtractionError::kKindCount> kErrorKindNames = {
    "Io",        "Parsing",         "Ocr",        "Validation",     "Cache",     "ImageProcessing",
    "Serialization", "MissingDependency", "PluginError", "LockPoisoned", "UnsupportedFormat",
    "Embedding", "Reranking",       "Transcription", "Timeout",     "Cancelled", "Security",
    "Other"};

// Literal prefixes of the kinds whose text is a prefix followed by the message.
constexpr std::array<std::string_view, ExtractionError::kKindCount> kMessagePrefixes = {
    "",
    "Parsing error: ",
    "OCR error: ",
    "Validation error: ",
    "Cache error: ",
    "Image processing error: ",
    "Serialization error: ",
    "Missing dependency: ",
    "",
    "Lock poisoned: ",
    "Unsupported format: ",
    "Embedding error: ",
    "Reranking error: ",
    "Transcription error: ",
    "",
    "",
    "Security violation: ",
    ""};

}  // namespace

ExtractionError::ExtractionError(const ExtractionError& other)
    : kind_(other.kind_),
      message_(other.message_),
      plugin_name_(other.plugin_name_),
      elapsed_ms_(other.elapsed_ms_),
      limit_ms_(other.limit_ms_),
      io_(other.io_),
      cause_(other.cause_ ? other.cause_->clone() : nullptr) {}

ExtractionError& ExtractionError::operator=(const ExtractionError& other) {
  if (this != &other) {
    ExtractionError copy(other);
    *this = std::move(copy);
  }
  return *this;
}

ExtractionError ExtractionError::with_message(Kind kind, std::string message,
                                              std::unique_ptr<ErrorCause> cause) {
  ExtractionError error(kind);
  error.message_ = std::move(message);
  error.cause_ = std::move(cause);
  return error;
}

ExtractionError ExtractionError::io(IoError error) {
  ExtractionError result(Kind::Io);
  result.io_ = std::move(error);
  return result;
}
ExtractionError ExtractionError::parsing(std::string message, std::unique_ptr<ErrorCause> cause) {
  return with_message(Kind::Parsing, std::move(message), std::move(cause));
}
ExtractionError ExtractionError::ocr(std::string message, std::unique_ptr<ErrorCause> cause) {
  return with_message(Kind::Ocr, std::move(message), std::move(cause));
}
ExtractionError ExtractionError::validation(std::string message,
                                            std::unique_ptr<ErrorCause> cause) {
  return with_message(Kind::Validation, std::move(message), std::move(cause));
}
ExtractionError ExtractionError::cache(std::string message, std::unique_ptr<ErrorCause> cause) {
  return with_message(Kind::Cache, std::move(message), std::move(cause));
}
ExtractionError ExtractionError::image_processing(std::string message,
                                                  std::unique_ptr<ErrorCause> cause) {
  return with_message(Kind::ImageProcessing, std::move(message), std::move(cause));
}
ExtractionError ExtractionError::serialization(std::string message,
                                               std::unique_ptr<ErrorCause> cause) {
  return with_message(Kind::Serialization, std::move(message), std::move(cause));
}
ExtractionError ExtractionError::missing_dependency(std::string message) {
  return with_message(Kind::MissingDependency, std::move(message), nullptr);
}
ExtractionError ExtractionError::plugin(std::string message, std::string plugin_name) {
  ExtractionError error = with_message(Kind::PluginError, std::move(message), nullptr);
  error.plugin_name_ = std::move(plugin_name);
  return error;
}
ExtractionError ExtractionError::lock_poisoned(std::string message) {
  return with_message(Kind::LockPoisoned, std::move(message), nullptr);
}
ExtractionError ExtractionError::unsupported_format(std::string message) {
  return with_message(Kind::UnsupportedFormat, std::move(message), nullptr);
}
ExtractionError ExtractionError::embedding(std::string message,
                                           std::unique_ptr<ErrorCause> cause) {
  return with_message(Kind::Embedding, std::move(message), std::move(cause));
}
ExtractionError ExtractionError::reranking(std::string message,
                                           std::unique_ptr<ErrorCause> cause) {
  return with_message(Kind::Reranking, std::move(message), std::move(cause));
}
ExtractionError ExtractionError::transcription(std::string message,
                                               std::unique_ptr<ErrorCause> cause) {
  return with_message(Kind::Transcription, std::move(message), std::move(cause));
}
ExtractionError ExtractionError::timeout(std::uint64_t elapsed_ms, std::uint64_t limit_ms) {
  ExtractionError error(Kind::Timeout);
  error.elapsed_ms_ = elapsed_ms;
  error.limit_ms_ = limit_ms;
  return error;
}
ExtractionError ExtractionError::cancelled() { return ExtractionError(Kind::Cancelled); }
ExtractionError ExtractionError::security(std::string message,
                                          std::unique_ptr<ErrorCause> cause) {
  return with_message(Kind::Security, std::move(message), std::move(cause));
}
ExtractionError ExtractionError::security(SecurityViolation violation) {
  std::string message = violation.text();
  return with_message(Kind::Security, std::move(message),
                      std::make_unique<SecurityViolation>(std::move(violation)));
}
ExtractionError ExtractionError::other(std::string message) {
  return with_message(Kind::Other, std::move(message), nullptr);
}

std::string_view ExtractionError::kind_name() const {
  return kErrorKindNames[static_cast<std::size_t>(kind_)];
}

std::string ExtractionError::to_string() const {
  switch (kind_) {
    case Kind::Io:
      return "IO error: " + io_.text();
    case Kind::PluginError:
      return fmt::format("Plugin error in '{}': {}", plugin_name_, message_);
    case Kind::Timeout:
      return fmt::format("Extraction timed out after {}ms (limit: {}ms)", elapsed_ms_, limit_ms_);
    case Kind::Cancelled:
      return "Extraction cancelled";
    default:
      return std::string(kMessagePrefixes[static_cast<std::size_t>(kind_)]) + message_;
  }
}

std::string_view ExtractionError::error_type() const {
  switch (kind_) {
    case Kind::Io:
      return "io";
    case Kind::Validation:
      return "validation";
    case Kind::UnsupportedFormat:
      return "unsupported_format";
    case Kind::Timeout:
      return "timeout";
    case Kind::Cancelled:
      return "cancelled";
    case Kind::Security:
      return "security";
    default:
      return "other";
  }
}

DocxPackageError DocxPackageError::io(IoError error) { return {Kind::Io, error.text()}; }
DocxPackageError DocxPackageError::zip(std::string reader_text) {
  return {Kind::Zip, std::move(reader_text)};
}
DocxPackageError DocxPackageError::xml(std::string reader_text) {
  return {Kind::Xml, std::move(reader_text)};
}
DocxPackageError DocxPackageError::missing_file(std::string part_path) {
  return {Kind::MissingFile, std::move(part_path)};
}
DocxPackageError DocxPackageError::security_limit(std::string message) {
  return {Kind::SecurityLimit, std::move(message)};
}

std::string DocxPackageError::text() const {
  switch (kind_) {
    case Kind::Io:
      return "IO error: " + detail_;
    case Kind::Zip:
      return "ZIP error: " + detail_;
    case Kind::Xml:
      return "XML parsing error: " + detail_;
    case Kind::MissingFile:
      return "Required file not found in DOCX: " + detail_;
    case Kind::SecurityLimit:
      return "Security limit exceeded: " + detail_;
  }
  return {};
}

}  // namespace morvane
