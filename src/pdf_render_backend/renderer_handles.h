// Helpers shared by the renderer operations of this folder: renderer handles closed by their
// entry point, the common checks, page loading and the mapping of page-space rectangles to
// top-left coordinates at 1/16-point precision. Internal to src/pdf_render_backend.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "pdf_render_backend/pdf_page_operations.h"

namespace tamrel {

// A renderer handle closed by the matching entry point when the holder goes.
template <class Handle>
class Owned {
 public:
  using Close = void (*)(Handle);
  Owned(Handle handle, Close close) : handle_(handle), close_(close) {}
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  ~Owned() {
    if (handle_ != nullptr) close_(handle_);
  }
  Handle get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

 private:
  Handle handle_;
  Close close_;
};

PdfRenderError render_error(PdfRenderErrorKind kind, std::optional<std::uint64_t> page, std::string message);

// Identity check of the common steps (before the lock).
std::expected<void, PdfRenderError> check_identity(const PdfRenderRuntime& runtime);
// The zero-based index of a 1-based page number, refused above the signed 32-bit range.
std::expected<int, PdfRenderError> page_index(std::uint64_t page_number);
// 1 to `count`, else "The requested page is outside the PDF page range.".
std::expected<std::uint32_t, PdfRenderError> check_page(std::uint64_t page_number, std::uint32_t count);
// Loads a page; a failure is kind render failed for that page.
std::expected<Owned<TAMREL_PDF_PAGE>, PdfRenderError> load_page(const LoadedPdfDocument& document, int index);

// The text inside a page-space rectangle, converted from the renderer's UTF-16 (unpaired
// surrogates become U+FFFD).
std::string read_bounded_text(const PdfRendererApi& api, TAMREL_PDF_TEXTPAGE text, double left, double top,
                              double right, double bottom);

struct TopLeftRect {
  double x = 0, y = 0, width = 0, height = 0;
};
// A page-space rectangle in points from the page's top-left corner, at 1/16-point precision;
// none when it cannot be mapped or is empty.
std::optional<TopLeftRect> map_to_top_left(const PdfRendererApi& api, TAMREL_PDF_PAGE page, double width,
                                           double height, const TamrelPdfRect& box);

}  // namespace tamrel
