// The page operations run under the PDF renderer: stored page images of an imported PDF, page
// tiles, page texts, positioned characters and the glyphs notation restore reads. Each one
// checks the runtime's identity, takes the render lock, opens and loads the document itself and
// closes everything before it returns, so no renderer object outlives one call. Failures are
// values; none of them poisons the runtime. Any thread (callers wait for the render lock).
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/command_error.h"
#include "pdf_backend/superscript_folding.h"
#include "pdf_render_backend/pdf_render_binding.h"
#include "pdf_render_backend/pdf_render_runtime.h"

namespace tamrel {

enum class PdfRenderErrorKind : std::uint8_t {
  renderer_unavailable,
  open_failed,
  render_failed,
  encode_failed,
  // The page would need a bitmap above the raster bound; refused before anything is allocated.
  too_large,
};

struct PdfRenderError {
  PdfRenderErrorKind kind = PdfRenderErrorKind::render_failed;
  std::optional<std::uint64_t> page;  // 1-based; for render, encode and size failures
  std::string message;
  friend bool operator==(const PdfRenderError&, const PdfRenderError&) = default;
};

// "pdf_renderer_unavailable", "pdf_render_open_failed" or "pdf_render_failed" (render, encode
// and size failures), quoting the runtime's renderer identity.
CommandError pdf_render_failure_error(const PdfRenderError& error, const PdfRenderRuntime& runtime);

inline constexpr std::string_view kRendererMismatchMessage =
    "The PDF renderer runtime does not match the active renderer backend.";
inline constexpr std::string_view kNegativePageCountMessage =
    "The PDF page count exceeded tamrel's supported platform range.";
inline constexpr std::string_view kPageIndexRangeMessage = "The PDF page index exceeded the renderer's supported range.";
inline constexpr std::string_view kPageOutsideRangeMessage = "The requested page is outside the PDF page range.";
inline constexpr std::string_view kTileOutsideMessage =
    "The requested page tile is outside the supported size or the page.";

// Bounds of one drawn page: 12,000 pixels a side and 50,000,000 pixels in all.
inline constexpr std::uint64_t kMaxRasterSide = 12000;
inline constexpr std::uint64_t kMaxRasterPixels = 50000000;
// A stored page image is at most 32 MiB.
inline constexpr std::uint64_t kMaxStoredPagePngBytes = 33554432;
inline constexpr double kSourcePageDpi = 120;
inline constexpr std::size_t kMaxPageCharacters = 50000;

// A document opened and loaded under the render lock; closes the document (then the file) when
// dropped. The lock is held for the document's life unless the holder releases it in between.
class LoadedPdfDocument {
 public:
  LoadedPdfDocument(LoadedPdfDocument&&) noexcept;
  LoadedPdfDocument& operator=(LoadedPdfDocument&&) = delete;
  ~LoadedPdfDocument();

  const PdfRendererApi& api() const { return *api_; }
  TAMREL_PDF_DOCUMENT handle() const { return document_; }
  std::uint32_t page_count() const { return page_count_; }
  std::unique_lock<std::mutex>& lock() { return lock_; }

 private:
  friend std::expected<LoadedPdfDocument, PdfRenderError> open_pdf_with_renderer(const PdfRenderRuntime&,
                                                                                   const std::filesystem::path&);
  struct OpenFile;
  LoadedPdfDocument(const PdfRendererApi* api, std::unique_lock<std::mutex> lock);

  const PdfRendererApi* api_;
  std::unique_lock<std::mutex> lock_;
  std::unique_ptr<OpenFile> file_;
  TAMREL_PDF_DOCUMENT document_ = nullptr;
  std::uint32_t page_count_ = 0;
};

// The three common steps: identity check, render lock, opening and loading the document.
std::expected<LoadedPdfDocument, PdfRenderError> open_pdf_with_renderer(const PdfRenderRuntime& runtime,
                                                                         const std::filesystem::path& pdf);

// Sorted, without duplicates; 0 or a number above `page_count` fails with that page.
std::expected<std::vector<std::uint32_t>, PdfRenderError> select_render_pages(std::vector<std::uint64_t> pages,
                                                                              std::uint32_t page_count);

// The page at `dpi` on white as 8-bit RGB PNG bytes. The loaded document's lock must be held.
std::expected<std::string, PdfRenderError> render_pdf_page_png(const LoadedPdfDocument& document,
                                                               std::uint32_t page_index, double dpi);

struct RenderedSourcePage {
  std::string relative_path;
  std::string sha256;
  std::uint64_t page_number = 0;
  std::uint64_t byte_length = 0;
  friend bool operator==(const RenderedSourcePage&, const RenderedSourcePage&) = default;
};

// Where document preparation reports its progress; kind 2 is the page progress.
class DocumentProgressSink {
 public:
  virtual ~DocumentProgressSink() = default;
  virtual Result<void> report(std::uint32_t kind, std::uint64_t done, std::uint64_t total) = 0;
};

inline constexpr std::uint32_t kPageProgressKind = 2;

// Whether the document key's work has been cancelled; false when no task is registered or the
// registry cannot tell.
bool is_document_task_canceled(std::string_view document_key);

// Renders every page at 120 dpi into app_data_dir/documents/<key>/pages/page-NNNNNN.png.
Result<std::vector<RenderedSourcePage>> render_pdf_source_pages(const std::filesystem::path& app_data_dir,
                                                                const PdfRenderRuntime& runtime,
                                                                std::string_view document_key,
                                                                const std::filesystem::path& pdf,
                                                                std::uint64_t expected_pages,
                                                                DocumentProgressSink& progress);

struct PageTileRequest {
  std::uint32_t page_width = 0;
  std::uint32_t page_height = 0;
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

std::expected<std::string, PdfRenderError> render_pdf_page_tile(const PdfRenderRuntime& runtime,
                                                                const std::filesystem::path& pdf,
                                                                std::uint64_t page_number,
                                                                const PageTileRequest& tile);

std::expected<std::vector<std::pair<std::uint32_t, std::string>>, PdfRenderError> pdfium_page_text(
    const PdfRenderRuntime& runtime, const std::filesystem::path& pdf, std::vector<std::uint64_t> pages);

struct PdfPageCharacter {
  bool has_box = false;
  double x = 0, y = 0, width = 0, height = 0;  // points, top-left origin, y downwards
  std::uint32_t code_point = 0;
  friend bool operator==(const PdfPageCharacter&, const PdfPageCharacter&) = default;
};

struct PdfPageCharacters {
  double width = 0;
  double height = 0;
  std::vector<PdfPageCharacter> characters;
};

std::expected<PdfPageCharacters, PdfRenderError> read_pdf_page_characters(const PdfRenderRuntime& runtime,
                                                                          const std::filesystem::path& pdf,
                                                                          std::uint64_t page_number);

// A notation glyph is the superscript builder's positioned character.
using NotationGlyph = pdf::PositionedCharacter;
using PageNotationMap = pdf::SuperscriptReplacements;

// Page number → that page's notation map, only pages whose map is not empty.
std::expected<std::map<std::uint32_t, PageNotationMap>, PdfRenderError> scan_pdf_notation_glyphs(
    const PdfRenderRuntime& runtime, const std::filesystem::path& pdf);

// "document_render_missing" "The PDF renderer did not return source page N.".
CommandError document_render_missing_error(std::uint64_t page_number);

}  // namespace tamrel
