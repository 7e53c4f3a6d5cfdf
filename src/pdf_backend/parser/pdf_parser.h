// The native PDF parser: our own layer over the MuPDF library. Opening a file gives a
// PdfDocument (or a failure with a display text); a document answers its page count and, per
// page (zero-based index), the straight line segments that ruled tables are rebuilt from and the
// plain text with its word-level positioned fragments.
//
// Each document owns a parser context of its own with a counting allocator: every allocation
// beyond `memory_limit_bytes` fails, so a hostile page fails with the parser's out-of-memory text
// instead of exhausting the machine, and the document's other pages go on. Nothing is shared
// between documents, so documents on different threads need no locking; one document is used by
// one thread at a time. The parser's warnings and errors go to the diagnostics log (bounded and
// rate-limited), never to standard error. A cancellation scope bound to the document aborts the
// page call in progress and every later one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>

#include "pdf_backend/parser/page_records.h"

namespace tamrel {
class CancellationScope;
}

namespace tamrel::pdf {

// The parser layer's name and version and the revision of the extraction contract it serves.
// Raise the layer's version whenever this layer, or the library release it is built on, changes
// what it extracts.
inline constexpr std::string_view kPdfExtractionIdentity = "tamrel-pdf-parser-1-rag-native-first-ocr-v10";

inline constexpr std::string_view kPdfNeedsPasswordText = "The PDF is encrypted and needs a password.";
inline constexpr std::string_view kPdfDamagedText = "The PDF is damaged: no page could be read.";
inline constexpr std::string_view kPdfCancelledText = "The PDF page was not read because the task was canceled.";

// 96 MiB: the per-worker budget of the page-text workers.
inline constexpr std::size_t kDefaultParserMemoryLimit = 100'663'296;

struct PdfOpenLimits {
  std::size_t memory_limit_bytes = kDefaultParserMemoryLimit;
};

// Text extraction settings. The defaults give word-level fragments with ligatures expanded and
// no de-hyphenation.
struct PageTextOptions {
  bool preserve_ligatures = false;
  bool dehyphenate = false;
  bool preserve_whitespace = false;
};

struct PdfParserFailure {
  std::string text;
};

class PdfDocument {
 public:
  class Impl;
  explicit PdfDocument(std::unique_ptr<Impl> impl);
  PdfDocument(PdfDocument&&) noexcept;
  PdfDocument& operator=(PdfDocument&&) noexcept;
  ~PdfDocument();

  [[nodiscard]] std::uint32_t page_count() const;

  // Segments of stroked m/l/h paths and the four edges of every rectangle, through the current
  // transformation; shorter than 1.0 point and diagonal ones are not reported. Collection stops
  // after `limit` segments (over_limit is then set).
  std::expected<PageSegments, PdfParserFailure> page_segments(std::uint32_t page_index,
                                                              std::size_t limit = 200'000);

  std::expected<PageText, PdfParserFailure> page_text(std::uint32_t page_index,
                                                      const PageTextOptions& options = {});

  // From now on the scope's cancellation aborts the page call in progress and fails every later
  // one with kPdfCancelledText.
  void bind_cancellation(const CancellationScope& scope);

 private:
  std::unique_ptr<Impl> impl_;
};

// Opens PDF files under fixed limits; a value, cheap to copy.
class PdfParser {
 public:
  explicit PdfParser(PdfOpenLimits limits = {}) : limits_(limits) {}
  // Failures: the parser's own text, kPdfNeedsPasswordText for a document that needs a password,
  // kPdfDamagedText for a file the parser had to repair and that then has no page. A sound PDF
  // without pages opens with page count 0.
  [[nodiscard]] std::expected<PdfDocument, PdfParserFailure> open(const std::filesystem::path& path) const;

 private:
  PdfOpenLimits limits_;
};

}  // namespace tamrel::pdf
