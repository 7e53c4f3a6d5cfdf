// ExtractionError is the one failure value of the extraction library: a closed set of eighteen
// kinds, each with a fixed display text built from literal texts and the kind's values. Callers
// switch on kind(), never on the text. SecurityViolation describes a resource-limit breach found
// in an untrusted document and folds into the Security kind; DocxPackageError is the small error
// value of the DOCX package reader. Fallible functions of the library return Result<T>.
//
// All of these are plain owned values with no shared state: any thread may create, copy, move
// and print them.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>

namespace morvane {

// An error value that can ride along as the underlying cause of another one. It has a text of
// its own, which never appears in the display text of the error that carries it.
class ErrorCause {
 public:
  virtual ~ErrorCause() = default;
  [[nodiscard]] virtual std::string text() const = 0;
  [[nodiscard]] virtual std::unique_ptr<ErrorCause> clone() const = 0;
};

// A cause that is nothing but a text (for example a third-party reader's message).
class TextCause final : public ErrorCause {
 public:
  explicit TextCause(std::string text) : text_(std::move(text)) {}
  [[nodiscard]] std::string text() const override { return text_; }
  [[nodiscard]] std::unique_ptr<ErrorCause> clone() const override {
    return std::make_unique<TextCause>(text_);
  }

 private:
  std::string text_;
};

// An operating-system I/O error: its error code and the text it displays. The text is the
// system's description of the code unless the code that detected the failure gave its own
// message (as in "File does not exist: ...", which carries the not-found kind).
class IoError {
 public:
  IoError() = default;
  // From an errno value, displayed as the system describes it.
  static IoError from_errno(int error_number);
  static IoError from_error_code(std::error_code code);
  // A failure of the given kind with a message of the detecting code.
  static IoError with_message(std::errc kind, std::string message);
  static IoError not_found(std::string message) {
    return with_message(std::errc::no_such_file_or_directory, std::move(message));
  }

  [[nodiscard]] std::error_code code() const { return code_; }
  [[nodiscard]] bool is_not_found() const {
    return code_ == std::errc::no_such_file_or_directory;
  }
  [[nodiscard]] const std::string& text() const { return text_; }

  friend bool operator==(const IoError&, const IoError&) = default;

 private:
  std::error_code code_;
  std::string text_;
};

// A resource-limit breach. `max` is always the limit that was exceeded.
class SecurityViolation final : public ErrorCause {
 public:
  enum class Kind : std::uint8_t {
    ZipBombDetected,
    ArchiveTooLarge,
    TooManyFiles,
    NestingTooDeep,
    ContentTooLarge,
    EntityTooLong,
    TooManyIterations,
    XmlDepthExceeded,
    TooManyCells,
    TooManyPages,
    UnreadableEntry,
  };

  static SecurityViolation zip_bomb_detected(std::uint64_t compressed_size,
                                             std::uint64_t uncompressed_size, double ratio);
  static SecurityViolation archive_too_large(std::uint64_t size, std::uint64_t max);
  static SecurityViolation too_many_files(std::uint64_t count, std::uint64_t max);
  static SecurityViolation nesting_too_deep(std::uint64_t depth, std::uint64_t max);
  static SecurityViolation content_too_large(std::uint64_t size, std::uint64_t max);
  static SecurityViolation entity_too_long(std::uint64_t length, std::uint64_t max);
  static SecurityViolation too_many_iterations(std::uint64_t count, std::uint64_t max);
  static SecurityViolation xml_depth_exceeded(std::uint64_t depth, std::uint64_t max);
  static SecurityViolation too_many_cells(std::uint64_t cells, std::uint64_t max);
  static SecurityViolation too_many_pages(std::uint64_t count, std::uint64_t max);
  static SecurityViolation unreadable_entry(std::uint64_t index, std::string reason);

  [[nodiscard]] Kind kind() const { return kind_; }
  [[nodiscard]] std::string_view kind_name() const;
  // The display text, for example "Archive has too many files: 10001 (max: 10000)".
  [[nodiscard]] std::string text() const override;
  // The form for logs: the kind's name, then its fields by name in declaration order,
  // for example `TooManyFiles { count: 10001, max: 10000 }`.
  [[nodiscard]] std::string diagnostic() const;
  [[nodiscard]] std::unique_ptr<ErrorCause> clone() const override {
    return std::make_unique<SecurityViolation>(*this);
  }

  // Field values; those a kind does not have are zero or empty.
  [[nodiscard]] std::uint64_t first() const { return first_; }
  [[nodiscard]] std::uint64_t second() const { return second_; }
  [[nodiscard]] double ratio() const { return ratio_; }
  [[nodiscard]] const std::string& reason() const { return reason_; }

  friend bool operator==(const SecurityViolation& a, const SecurityViolation& b) {
    return a.kind_ == b.kind_ && a.first_ == b.first_ && a.second_ == b.second_ &&
           a.ratio_ == b.ratio_ && a.reason_ == b.reason_;
  }

 private:
  SecurityViolation(Kind kind, std::uint64_t first, std::uint64_t second)
      : kind_(kind), first_(first), second_(second) {}

  Kind kind_;
  // The kind's two counts in declaration order (compressed/uncompressed size, size/max,
  // count/max, ..., index for UnreadableEntry).
  std::uint64_t first_ = 0;
  std::uint64_t second_ = 0;
  double ratio_ = 0.0;
  std::string reason_;
};

class ExtractionError {
 public:
  // Declaration order is the kind's ordinal.
  enum class Kind : std::uint8_t {
    Io,
    Parsing,
    Ocr,
    Validation,
    Cache,
    ImageProcessing,
    Serialization,
    MissingDependency,
    PluginError,
    LockPoisoned,
    UnsupportedFormat,
    Embedding,
    Reranking,
    Transcription,
    Timeout,
    Cancelled,
    Security,
    Other,
  };
  static constexpr int kKindCount = 18;

  static ExtractionError io(IoError error);
  static ExtractionError parsing(std::string message, std::unique_ptr<ErrorCause> cause = nullptr);
  static ExtractionError ocr(std::string message, std::unique_ptr<ErrorCause> cause = nullptr);
  static ExtractionError validation(std::string message,
                                    std::unique_ptr<ErrorCause> cause = nullptr);
  static ExtractionError cache(std::string message, std::unique_ptr<ErrorCause> cause = nullptr);
  static ExtractionError image_processing(std::string message,
                                          std::unique_ptr<ErrorCause> cause = nullptr);
  static ExtractionError serialization(std::string message,
                                       std::unique_ptr<ErrorCause> cause = nullptr);
  static ExtractionError missing_dependency(std::string message);
  static ExtractionError plugin(std::string message, std::string plugin_name);
  static ExtractionError lock_poisoned(std::string message);
  static ExtractionError unsupported_format(std::string message);
  static ExtractionError embedding(std::string message, std::unique_ptr<ErrorCause> cause = nullptr);
  static ExtractionError reranking(std::string message, std::unique_ptr<ErrorCause> cause = nullptr);
  static ExtractionError transcription(std::string message,
                                       std::unique_ptr<ErrorCause> cause = nullptr);
  static ExtractionError timeout(std::uint64_t elapsed_ms, std::uint64_t limit_ms);
  static ExtractionError cancelled();
  static ExtractionError security(std::string message, std::unique_ptr<ErrorCause> cause = nullptr);
  // Security whose message is the violation's text and whose cause is the violation.
  static ExtractionError security(SecurityViolation violation);
  static ExtractionError other(std::string message);

  ExtractionError(const ExtractionError& other);
  ExtractionError& operator=(const ExtractionError& other);
  ExtractionError(ExtractionError&&) noexcept = default;
  ExtractionError& operator=(ExtractionError&&) noexcept = default;
  ~ExtractionError() = default;

  [[nodiscard]] Kind kind() const { return kind_; }
  [[nodiscard]] std::string_view kind_name() const;
  // The message of kinds that carry one; empty for Io, Timeout and Cancelled.
  [[nodiscard]] const std::string& message() const { return message_; }
  [[nodiscard]] const std::string& plugin_name() const { return plugin_name_; }
  [[nodiscard]] std::uint64_t elapsed_ms() const { return elapsed_ms_; }
  [[nodiscard]] std::uint64_t limit_ms() const { return limit_ms_; }
  // The I/O error of the Io kind, else nullptr.
  [[nodiscard]] const IoError* io_error() const {
    return kind_ == Kind::Io ? &io_ : nullptr;
  }
  // The underlying cause, if any; never part of to_string().
  [[nodiscard]] const ErrorCause* cause() const { return cause_.get(); }

  // The display text, for example "Validation error: ..." or "Extraction cancelled".
  [[nodiscard]] std::string to_string() const;
  // The engine record's error type: "io", "validation", "unsupported_format", "timeout",
  // "cancelled", "security", else "other".
  [[nodiscard]] std::string_view error_type() const;

 private:
  explicit ExtractionError(Kind kind) : kind_(kind) {}
  static ExtractionError with_message(Kind kind, std::string message,
                                      std::unique_ptr<ErrorCause> cause);

  Kind kind_;
  std::string message_;
  std::string plugin_name_;
  std::uint64_t elapsed_ms_ = 0;
  std::uint64_t limit_ms_ = 0;
  IoError io_;
  std::unique_ptr<ErrorCause> cause_;
};

// The error value of the DOCX package reader; the DOCX extractor turns it into Parsing.
class DocxPackageError final : public ErrorCause {
 public:
  enum class Kind : std::uint8_t { Io, Zip, Xml, MissingFile, SecurityLimit };

  static DocxPackageError io(IoError error);
  static DocxPackageError zip(std::string reader_text);
  static DocxPackageError xml(std::string reader_text);
  static DocxPackageError missing_file(std::string part_path);
  static DocxPackageError security_limit(std::string message);

  [[nodiscard]] Kind kind() const { return kind_; }
  [[nodiscard]] std::string text() const override;
  [[nodiscard]] std::unique_ptr<ErrorCause> clone() const override {
    return std::make_unique<DocxPackageError>(*this);
  }

 private:
  DocxPackageError(Kind kind, std::string detail) : kind_(kind), detail_(std::move(detail)) {}

  Kind kind_;
  // The I/O error's text, the reader's text, the part path or the message.
  std::string detail_;
};

template <class T>
using Result = std::expected<T, ExtractionError>;

}  // namespace morvane
