#include "pdf_render_backend/pdf_page_operations.h"

#include "pdf_render_backend/renderer_handles.h"

#include <png.h>
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <system_error>

#include <fmt/format.h>

#include "base/durable_file.h"
#include "base/hash.h"
#include "base/utf8.h"
#include "database/identifiers.h"
#include "logging/diagnostic_event.h"
#include "logging/error_mapping.h"
#include "pdf_backend/dispatch/pdf_user_errors.h"
#include "pdf_backend/single_line_excerpt.h"
#include "task_cancellation/task_registries.h"

namespace tamrel {

// The document's file, read on demand by the renderer through the file-access record.
struct LoadedPdfDocument::OpenFile {
  std::FILE* file = nullptr;
  TamrelPdfFileAccess access{};
  ~OpenFile() {
    if (file != nullptr) std::fclose(file);
  }
};

namespace {

int read_block(void* context, unsigned long position, unsigned char* buffer, unsigned long size) {
  auto* file = static_cast<std::FILE*>(context);
  if (position > static_cast<unsigned long>(std::numeric_limits<off_t>::max())) return 0;
  if (fseeko(file, static_cast<off_t>(position), SEEK_SET) != 0) return 0;
  return std::fread(buffer, 1, size, file) == size ? 1 : 0;
}

}  // namespace

PdfRenderError render_error(PdfRenderErrorKind kind, std::optional<std::uint64_t> page, std::string message) {
  return PdfRenderError{kind, page, std::move(message)};
}

namespace {

std::string load_error_text(unsigned long code) {
  switch (code) {
    case TAMREL_PDF_ERR_FILE:
      return "The PDF file could not be read.";
    case TAMREL_PDF_ERR_FORMAT:
      return "The file is not a PDF or is damaged.";
    case TAMREL_PDF_ERR_PASSWORD:
      return "The PDF is protected by a password.";
    default:
      return "The PDF renderer could not load the document.";
  }
}

}  // namespace

std::expected<void, PdfRenderError> check_identity(const PdfRenderRuntime& runtime) {
  if (!runtime.binding || runtime.binding->identity() != kPdfRenderBackendIdentity || runtime.binding->api() == nullptr) {
    return std::unexpected(render_error(PdfRenderErrorKind::renderer_unavailable, std::nullopt,
                                        std::string(kRendererMismatchMessage)));
  }
  return {};
}

std::expected<int, PdfRenderError> page_index(std::uint64_t page_number) {
  if (page_number == 0 || page_number - 1 > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
    return std::unexpected(render_error(PdfRenderErrorKind::render_failed, page_number, std::string(kPageIndexRangeMessage)));
  }
  return static_cast<int>(page_number - 1);
}

std::expected<std::uint32_t, PdfRenderError> check_page(std::uint64_t page_number, std::uint32_t count) {
  if (page_number == 0 || page_number > count) {
    return std::unexpected(
        render_error(PdfRenderErrorKind::render_failed, page_number, std::string(kPageOutsideRangeMessage)));
  }
  return static_cast<std::uint32_t>(page_number);
}

std::expected<Owned<TAMREL_PDF_PAGE>, PdfRenderError> load_page(const LoadedPdfDocument& document, int index) {
  const PdfRendererApi& api = document.api();
  TAMREL_PDF_PAGE page = api.FPDF_LoadPage(document.handle(), index);
  if (page == nullptr) {
    return std::unexpected(render_error(PdfRenderErrorKind::render_failed, static_cast<std::uint64_t>(index) + 1,
                                        fmt::format("The PDF renderer could not load page {}.", index + 1)));
  }
  return std::expected<Owned<TAMREL_PDF_PAGE>, PdfRenderError>(std::in_place, page, api.FPDF_ClosePage);
}

namespace {

void write_png_bytes(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// Encodes 8-bit RGB rows as PNG. Level 3 with adaptive filters keeps text pages small at a
// fraction of the default level's time.
std::expected<std::string, std::string> encode_rgb_png(const std::vector<unsigned char>& rgb, std::uint32_t width,
                                                        std::uint32_t height) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return std::unexpected("the PNG encoder could not start");
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return std::unexpected("the PNG encoder could not start");
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return std::unexpected("the PNG encoder failed");
  }
  png_set_write_fn(png, &out, write_png_bytes, nullptr);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 3);
  png_write_info(png, info);
  const std::size_t row = static_cast<std::size_t>(width) * 3;
  for (std::uint32_t y = 0; y < height; ++y) {
    png_write_row(png, const_cast<png_bytep>(rgb.data() + row * y));
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Draws `page` scaled by (scale_x, scale_y) and shifted by (-shift_x, -shift_y) into a white
// width × height bitmap and encodes it.
std::expected<std::string, PdfRenderError> draw_png(const PdfRendererApi& api, TAMREL_PDF_PAGE page,
                                                    std::uint64_t page_number, std::uint32_t width,
                                                    std::uint32_t height, float scale_x, float scale_y,
                                                    float shift_x, float shift_y) {
  Owned<TAMREL_PDF_BITMAP> bitmap(
      api.FPDFBitmap_CreateEx(static_cast<int>(width), static_cast<int>(height), TAMREL_PDF_BITMAP_BGRA, nullptr, 0),
      api.FPDFBitmap_Destroy);
  if (!bitmap) {
    return std::unexpected(render_error(PdfRenderErrorKind::render_failed, page_number,
                                        fmt::format("The PDF renderer could not create a bitmap for page {}.", page_number)));
  }
  api.FPDFBitmap_FillRect(bitmap.get(), 0, 0, static_cast<int>(width), static_cast<int>(height), 0xFFFFFFFFUL);
  const TamrelPdfMatrix matrix{scale_x, 0, 0, scale_y, -shift_x, -shift_y};
  const TamrelPdfRect clip{0, 0, static_cast<float>(width), static_cast<float>(height)};
  if (api.FPDF_RenderPageBitmapWithMatrix(bitmap.get(), page, &matrix, &clip, 0) == 0) {
    return std::unexpected(render_error(PdfRenderErrorKind::render_failed, page_number,
                                        fmt::format("The PDF renderer could not draw page {}.", page_number)));
  }
  const auto* pixels = static_cast<const unsigned char*>(api.FPDFBitmap_GetBuffer(bitmap.get()));
  const int stride = api.FPDFBitmap_GetStride(bitmap.get());
  if (pixels == nullptr || api.FPDFBitmap_GetFormat(bitmap.get()) != TAMREL_PDF_BITMAP_BGRA ||
      api.FPDFBitmap_GetWidth(bitmap.get()) != static_cast<int>(width) ||
      api.FPDFBitmap_GetHeight(bitmap.get()) != static_cast<int>(height) || stride < static_cast<int>(width) * 4) {
    return std::unexpected(render_error(PdfRenderErrorKind::render_failed, page_number,
                                        fmt::format("The PDF renderer returned an unusable bitmap for page {}.", page_number)));
  }
  std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
  for (std::uint32_t y = 0; y < height; ++y) {
    const unsigned char* from = pixels + static_cast<std::size_t>(stride) * y;
    unsigned char* to = rgb.data() + static_cast<std::size_t>(width) * 3 * y;
    for (std::uint32_t x = 0; x < width; ++x) {
      to[x * 3] = from[x * 4 + 2];
      to[x * 3 + 1] = from[x * 4 + 1];
      to[x * 3 + 2] = from[x * 4];
    }
  }
  auto png = encode_rgb_png(rgb, width, height);
  if (!png) return std::unexpected(render_error(PdfRenderErrorKind::encode_failed, page_number, png.error()));
  return std::move(*png);
}

void append_utf16_as_utf8(std::string& out, const std::vector<unsigned short>& units) {
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t c = units[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    utf8::append_scalar(out, c);
  }
}

}  // namespace

std::string read_bounded_text(const PdfRendererApi& api, TAMREL_PDF_TEXTPAGE text, double left, double top,
                              double right, double bottom) {
  const int length = api.FPDFText_GetBoundedText(text, left, top, right, bottom, nullptr, 0);
  std::vector<unsigned short> units(static_cast<std::size_t>(std::max(length, 0)));
  const int written = length > 0 ? api.FPDFText_GetBoundedText(text, left, top, right, bottom, units.data(), length) : 0;
  units.resize(static_cast<std::size_t>(std::clamp(written, 0, length)));
  std::string out;
  append_utf16_as_utf8(out, units);
  return out;
}

namespace {

bool is_scalar(std::uint32_t code) { return code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF); }

}  // namespace

std::optional<TopLeftRect> map_to_top_left(const PdfRendererApi& api, TAMREL_PDF_PAGE page, double width,
                                           double height, const TamrelPdfRect& box) {
  const int size_x = static_cast<int>(std::lround(width * 16));
  const int size_y = static_cast<int>(std::lround(height * 16));
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (api.FPDF_PageToDevice(page, 0, 0, size_x, size_y, 0, box.left, box.top, &x0, &y0) == 0 ||
      api.FPDF_PageToDevice(page, 0, 0, size_x, size_y, 0, box.right, box.bottom, &x1, &y1) == 0 || x0 == x1 ||
      y0 == y1) {
    return std::nullopt;
  }
  return TopLeftRect{std::min(x0, x1) / 16.0, std::min(y0, y1) / 16.0, std::abs(x1 - x0) / 16.0,
                     std::abs(y1 - y0) / 16.0};
}

CommandError pdf_render_failure_error(const PdfRenderError& error, const PdfRenderRuntime& runtime) {
  pdf::PdfRendererFailure failure;
  failure.page = error.page;
  failure.detail = error.message;
  switch (error.kind) {
    case PdfRenderErrorKind::renderer_unavailable:
      failure.kind = pdf::PdfRendererFailureKind::renderer_unavailable;
      break;
    case PdfRenderErrorKind::open_failed:
      failure.kind = pdf::PdfRendererFailureKind::document_opening;
      break;
    case PdfRenderErrorKind::render_failed:
    case PdfRenderErrorKind::encode_failed:
    case PdfRenderErrorKind::too_large:
      failure.kind = pdf::PdfRendererFailureKind::page_render;
      break;
  }
  return pdf::pdf_render_error(std::move(failure), pdf_renderer_identity(runtime));
}

LoadedPdfDocument::LoadedPdfDocument(const PdfRendererApi* api, std::unique_lock<std::mutex> lock)
    : api_(api), lock_(std::move(lock)) {}

LoadedPdfDocument::LoadedPdfDocument(LoadedPdfDocument&& other) noexcept
    : api_(other.api_),
      lock_(std::move(other.lock_)),
      file_(std::move(other.file_)),
      document_(std::exchange(other.document_, nullptr)),
      page_count_(other.page_count_) {}

LoadedPdfDocument::~LoadedPdfDocument() {
  if (document_ != nullptr) {
    // Closing calls into the renderer, so it runs under the lock.
    if (!lock_.owns_lock() && lock_.mutex() != nullptr) lock_.lock();
    api_->FPDF_CloseDocument(document_);
  }
}

std::expected<LoadedPdfDocument, PdfRenderError> open_pdf_with_renderer(const PdfRenderRuntime& runtime,
                                                                         const std::filesystem::path& pdf) {
  if (auto identity = check_identity(runtime); !identity) return std::unexpected(identity.error());
  const PdfRendererApi& api = *runtime.binding->api();
  LoadedPdfDocument document(&api, std::unique_lock(runtime.binding->render_lock()));
  document.file_ = std::make_unique<LoadedPdfDocument::OpenFile>();
  document.file_->file = std::fopen(pdf.c_str(), "rb");
  struct stat status {};
  if (document.file_->file == nullptr || fstat(fileno(document.file_->file), &status) != 0) {
    const int code = errno;
    return std::unexpected(render_error(PdfRenderErrorKind::open_failed, std::nullopt,
                                        "The PDF file could not be opened: " + std::generic_category().message(code)));
  }
  document.file_->access = TamrelPdfFileAccess{static_cast<unsigned long>(status.st_size), read_block,
                                               document.file_->file};
  document.document_ = api.FPDF_LoadCustomDocument(&document.file_->access, nullptr);
  if (document.document_ == nullptr) {
    return std::unexpected(render_error(PdfRenderErrorKind::open_failed, std::nullopt, load_error_text(api.FPDF_GetLastError())));
  }
  const int count = api.FPDF_GetPageCount(document.document_);
  if (count < 0) {
    return std::unexpected(
        render_error(PdfRenderErrorKind::open_failed, std::nullopt, std::string(kNegativePageCountMessage)));
  }
  document.page_count_ = static_cast<std::uint32_t>(count);
  return document;
}

std::expected<std::vector<std::uint32_t>, PdfRenderError> select_render_pages(std::vector<std::uint64_t> pages,
                                                                              std::uint32_t page_count) {
  std::sort(pages.begin(), pages.end());
  pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
  std::vector<std::uint32_t> selected;
  for (const std::uint64_t page : pages) {
    auto checked = check_page(page, page_count);
    if (!checked) return std::unexpected(checked.error());
    selected.push_back(*checked);
  }
  return selected;
}

std::expected<std::string, PdfRenderError> render_pdf_page_png(const LoadedPdfDocument& document,
                                                               std::uint32_t page_index, double dpi) {
  const std::uint64_t number = static_cast<std::uint64_t>(page_index) + 1;
  if (page_index > static_cast<std::uint32_t>(std::numeric_limits<int>::max())) {
    return std::unexpected(render_error(PdfRenderErrorKind::render_failed, number, std::string(kPageIndexRangeMessage)));
  }
  auto page = load_page(document, static_cast<int>(page_index));
  if (!page) return std::unexpected(page.error());
  const PdfRendererApi& api = document.api();
  const float scale = static_cast<float>(dpi / 72.0);
  const float width_f = std::round(api.FPDF_GetPageWidthF(page->get()) * scale);
  const float height_f = std::round(api.FPDF_GetPageHeightF(page->get()) * scale);
  // The raster is bounded before anything is allocated: a hostile page size must not exhaust memory.
  if (!(width_f >= 1.0F) || !(height_f >= 1.0F) || width_f > static_cast<float>(kMaxRasterSide) ||
      height_f > static_cast<float>(kMaxRasterSide) ||
      static_cast<double>(width_f) * static_cast<double>(height_f) > static_cast<double>(kMaxRasterPixels)) {
    return std::unexpected(render_error(
        PdfRenderErrorKind::too_large, number,
        fmt::format("Page {} would render at {} × {} pixels, above tamrel's image limit of {} pixels a side and {} "
                    "pixels in all.",
                    number, width_f, height_f, kMaxRasterSide, kMaxRasterPixels)));
  }
  return draw_png(api, page->get(), number, static_cast<std::uint32_t>(width_f), static_cast<std::uint32_t>(height_f),
                  scale, scale, 0, 0);
}

bool is_document_task_canceled(std::string_view document_key) {
  auto requested = document_task_registry().cancel_requested(document_key);
  return requested && requested->value_or(false);
}

Result<std::vector<RenderedSourcePage>> render_pdf_source_pages(const std::filesystem::path& app_data_dir,
                                                                const PdfRenderRuntime& runtime,
                                                                std::string_view document_key,
                                                                const std::filesystem::path& pdf,
                                                                std::uint64_t expected_pages,
                                                                DocumentProgressSink& progress) {
  // The key becomes a path component, so it must be an identifier before anything is written.
  if (auto valid = database::validate_identifier(document_key, "document"); !valid) {
    return std::unexpected(valid.error());
  }
  if (auto reported = progress.report(kPageProgressKind, 0, expected_pages); !reported) {
    return std::unexpected(reported.error());
  }
  const std::filesystem::path pages_dir = app_data_dir / "documents" / std::string(document_key) / "pages";
  if (auto created = create_parent_directories_durably(pages_dir); !created) {
    return std::unexpected(map_file_error(created.error()));
  }
  auto document = open_pdf_with_renderer(runtime, pdf);
  if (!document) return std::unexpected(pdf_render_failure_error(document.error(), runtime));

  std::vector<RenderedSourcePage> pages;
  for (std::uint32_t index = 0; index < document->page_count(); ++index) {
    const std::uint64_t number = static_cast<std::uint64_t>(index) + 1;
    auto png = render_pdf_page_png(*document, index, kSourcePageDpi);
    document->lock().unlock();
    if (!png) {
      if (png.error().kind == PdfRenderErrorKind::too_large) {
        return fail("document_render_too_large",
                    fmt::format("The rendered image for source page {} exceeds tamrel's image limit.", number));
      }
      return std::unexpected(pdf_render_failure_error(png.error(), runtime));
    }
    if (is_document_task_canceled(document_key)) {
      return fail("ai_request_canceled", "The document generation request was canceled.");
    }
    if (png->empty() || png->size() > kMaxStoredPagePngBytes) {
      return fail("document_render_too_large",
                  fmt::format("The rendered image for source page {} exceeds tamrel's image limit.", number));
    }
    const std::string relative = fmt::format("documents/{}/pages/page-{:06}.png", document_key, number);
    const std::filesystem::path target = app_data_dir / relative;
    if (!target.has_parent_path()) return fail("invalid_document_path", "The rendered-source path is invalid.");
    if (auto written = replace_file_durably(target, *png); !written) {
      return std::unexpected(map_file_error(written.error()));
    }
    pages.push_back(RenderedSourcePage{relative, sha256_hex(std::string_view(*png)), number, png->size()});
    if (auto reported = progress.report(kPageProgressKind, pages.size(), expected_pages); !reported) {
      return std::unexpected(reported.error());
    }
    document->lock().lock();
  }
  if (pages.size() != expected_pages) {
    return fail("document_backend_unit_count_mismatch",
                "The extraction and rendering adapters reported different source-unit counts.");
  }
  if (document->lock().owns_lock()) document->lock().unlock();
  if (auto synced = sync_directory(pages_dir); !synced) return std::unexpected(map_file_error(synced.error()));
  return pages;
}

std::expected<std::string, PdfRenderError> render_pdf_page_tile(const PdfRenderRuntime& runtime,
                                                                const std::filesystem::path& pdf,
                                                                std::uint64_t page_number,
                                                                const PageTileRequest& tile) {
  if (auto identity = check_identity(runtime); !identity) return std::unexpected(identity.error());
  const auto in = [](std::uint32_t value, std::uint32_t low, std::uint32_t high) { return value >= low && value <= high; };
  const bool valid = in(tile.page_width, 1, 16384) && in(tile.page_height, 1, 16384) && in(tile.width, 1, 1024) &&
                     in(tile.height, 1, 1024) &&
                     static_cast<std::uint64_t>(tile.x) + tile.width <= tile.page_width &&
                     static_cast<std::uint64_t>(tile.y) + tile.height <= tile.page_height;
  if (!valid) {
    return std::unexpected(render_error(PdfRenderErrorKind::render_failed, page_number, std::string(kTileOutsideMessage)));
  }
  auto document = open_pdf_with_renderer(runtime, pdf);
  if (!document) return std::unexpected(document.error());
  auto checked = check_page(page_number, document->page_count());
  if (!checked) return std::unexpected(checked.error());
  auto index = page_index(page_number);
  if (!index) return std::unexpected(index.error());
  auto page = load_page(*document, *index);
  if (!page) return std::unexpected(page.error());
  const PdfRendererApi& api = document->api();
  const float width_pt = api.FPDF_GetPageWidthF(page->get());
  const float height_pt = api.FPDF_GetPageHeightF(page->get());
  if (!(width_pt > 0) || !(height_pt > 0)) {
    return std::unexpected(render_error(PdfRenderErrorKind::render_failed, page_number,
                                        fmt::format("Page {} has no drawable size.", page_number)));
  }
  return draw_png(api, page->get(), page_number, tile.width, tile.height,
                  static_cast<float>(tile.page_width) / width_pt, static_cast<float>(tile.page_height) / height_pt,
                  static_cast<float>(tile.x), static_cast<float>(tile.y));
}

std::expected<std::vector<std::pair<std::uint32_t, std::string>>, PdfRenderError> pdfium_page_text(
    const PdfRenderRuntime& runtime, const std::filesystem::path& pdf, std::vector<std::uint64_t> pages) {
  auto document = open_pdf_with_renderer(runtime, pdf);
  if (!document) return std::unexpected(document.error());
  auto selected = select_render_pages(std::move(pages), document->page_count());
  if (!selected) return std::unexpected(selected.error());
  const PdfRendererApi& api = document->api();
  std::vector<std::pair<std::uint32_t, std::string>> texts;
  for (const std::uint32_t number : *selected) {
    auto index = page_index(number);
    if (!index) return std::unexpected(index.error());
    auto page = load_page(*document, *index);
    if (!page) return std::unexpected(page.error());
    Owned<TAMREL_PDF_TEXTPAGE> text(api.FPDFText_LoadPage(page->get()), api.FPDFText_ClosePage);
    if (!text) {
      log_app_info("pdfium_native_text_page_unavailable",
                   fmt::format("page={} detail={}", number,
                               pdf::single_line_excerpt("The PDF renderer could not read the page's text.")));
      continue;
    }
    const double width = api.FPDF_GetPageWidthF(page->get());
    const double height = api.FPDF_GetPageHeightF(page->get());
    texts.emplace_back(number, read_bounded_text(api, text.get(), 0, height, width, 0));
  }
  return texts;
}

std::expected<PdfPageCharacters, PdfRenderError> read_pdf_page_characters(const PdfRenderRuntime& runtime,
                                                                          const std::filesystem::path& pdf,
                                                                          std::uint64_t page_number) {
  auto document = open_pdf_with_renderer(runtime, pdf);
  if (!document) return std::unexpected(document.error());
  auto checked = check_page(page_number, document->page_count());
  if (!checked) return std::unexpected(checked.error());
  auto index = page_index(page_number);
  if (!index) return std::unexpected(index.error());
  auto page = load_page(*document, *index);
  if (!page) return std::unexpected(page.error());
  const PdfRendererApi& api = document->api();
  PdfPageCharacters result;
  result.width = api.FPDF_GetPageWidthF(page->get());
  result.height = api.FPDF_GetPageHeightF(page->get());
  Owned<TAMREL_PDF_TEXTPAGE> text(api.FPDFText_LoadPage(page->get()), api.FPDFText_ClosePage);
  if (!text) {
    return std::unexpected(render_error(PdfRenderErrorKind::render_failed, page_number,
                                        fmt::format("The PDF renderer could not read the text of page {}.", page_number)));
  }
  const int count = std::min<int>(api.FPDFText_CountChars(text.get()), static_cast<int>(kMaxPageCharacters));
  for (int i = 0; i < count; ++i) {
    const std::uint32_t code = api.FPDFText_GetUnicode(text.get(), i);
    if (!is_scalar(code)) continue;
    PdfPageCharacter character;
    character.code_point = code;
    TamrelPdfRect box{};
    if (api.FPDFText_IsGenerated(text.get(), i) != 1 && api.FPDFText_GetLooseCharBox(text.get(), i, &box) != 0) {
      if (auto mapped = map_to_top_left(api, page->get(), result.width, result.height, box)) {
        character.has_box = true;
        character.x = mapped->x;
        character.y = mapped->y;
        character.width = mapped->width;
        character.height = mapped->height;
      }
    }
    result.characters.push_back(character);
  }
  return result;
}

std::expected<std::map<std::uint32_t, PageNotationMap>, PdfRenderError> scan_pdf_notation_glyphs(
    const PdfRenderRuntime& runtime, const std::filesystem::path& pdf) {
  auto document = open_pdf_with_renderer(runtime, pdf);
  if (!document) return std::unexpected(document.error());
  const PdfRendererApi& api = document->api();
  std::map<std::uint32_t, PageNotationMap> maps;
  for (std::uint32_t index = 0; index < document->page_count(); ++index) {
    const std::uint32_t number = index + 1;
    auto page = load_page(*document, static_cast<int>(index));
    if (!page) return std::unexpected(page.error());
    Owned<TAMREL_PDF_TEXTPAGE> text(api.FPDFText_LoadPage(page->get()), api.FPDFText_ClosePage);
    if (!text) {
      return std::unexpected(render_error(PdfRenderErrorKind::render_failed, number,
                                          fmt::format("The PDF renderer could not read the text of page {}.", number)));
    }
    const int count = std::min<int>(api.FPDFText_CountChars(text.get()), static_cast<int>(kMaxPageCharacters));
    std::vector<NotationGlyph> glyphs;
    glyphs.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
      const std::uint32_t code = api.FPDFText_GetUnicode(text.get(), i);
      if (!is_scalar(code)) continue;
      NotationGlyph glyph;
      glyph.code_point = static_cast<char32_t>(code);
      double origin_x = 0, origin_y = 0;
      if (api.FPDFText_IsGenerated(text.get(), i) != 1 &&
          api.FPDFText_GetCharOrigin(text.get(), i, &origin_x, &origin_y) != 0) {
        TamrelPdfMatrix matrix{};
        const double vertical = api.FPDFText_GetMatrix(text.get(), i, &matrix) != 0 ? matrix.d : 0.0;
        glyph.geometry = pdf::CharacterGeometry{api.FPDFText_GetFontSize(text.get(), i) * vertical, origin_y};
      }
      glyphs.push_back(glyph);
    }
    PageNotationMap map = pdf::build_superscript_replacements(glyphs);
    if (!map.empty()) maps.emplace(number, std::move(map));
  }
  return maps;
}

CommandError document_render_missing_error(std::uint64_t page_number) {
  return CommandError("document_render_missing",
                      fmt::format("The PDF renderer did not return source page {}.", page_number));
}

}  // namespace tamrel
