// The page renderer library on arbitrary bytes: open, page count, draw the first page at 10 dpi,
// read its characters and its page objects. Every call must answer; none may crash.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/pdf_renderer/pdf_renderer_api.h"

namespace {

struct Input {
  const std::uint8_t* data;
  std::size_t size;
};

int read_block(void* context, unsigned long position, unsigned char* buffer, unsigned long size) {
  const auto* input = static_cast<const Input*>(context);
  if (position > input->size || size > input->size - position) return 0;
  std::memcpy(buffer, input->data + position, size);
  return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool started = [] {
    FPDF_InitLibrary();
    return true;
  }();
  (void)started;
  Input input{data, size};
  TamrelPdfFileAccess access{static_cast<unsigned long>(size), read_block, &input};
  TAMREL_PDF_DOCUMENT document = FPDF_LoadCustomDocument(&access, nullptr);
  if (document == nullptr) return 0;
  if (FPDF_GetPageCount(document) > 0) {
    TAMREL_PDF_PAGE page = FPDF_LoadPage(document, 0);
    if (page != nullptr) {
      const float scale = 10.0F / 72.0F;
      const float width = FPDF_GetPageWidthF(page) * scale;
      const float height = FPDF_GetPageHeightF(page) * scale;
      if (width >= 1 && height >= 1 && width <= 2000 && height <= 2000) {
        TAMREL_PDF_BITMAP bitmap = FPDFBitmap_CreateEx(static_cast<int>(width), static_cast<int>(height),
                                                       TAMREL_PDF_BITMAP_BGRA, nullptr, 0);
        if (bitmap != nullptr) {
          const TamrelPdfMatrix matrix{scale, 0, 0, scale, 0, 0};
          FPDFBitmap_FillRect(bitmap, 0, 0, static_cast<int>(width), static_cast<int>(height), 0xFFFFFFFFUL);
          FPDF_RenderPageBitmapWithMatrix(bitmap, page, &matrix, nullptr, 0);
          FPDFBitmap_Destroy(bitmap);
        }
      }
      TAMREL_PDF_TEXTPAGE text = FPDFText_LoadPage(page);
      if (text != nullptr) {
        const int count = FPDFText_CountChars(text);
        for (int i = 0; i < count && i < 50000; ++i) {
          TamrelPdfRect box{};
          double x = 0, y = 0;
          FPDFText_GetUnicode(text, i);
          FPDFText_GetLooseCharBox(text, i, &box);
          FPDFText_GetCharOrigin(text, i, &x, &y);
        }
        FPDFText_GetBoundedText(text, 0, 1e6, 1e6, 0, nullptr, 0);
        FPDFText_ClosePage(text);
      }
      const int objects = FPDFPage_CountObjects(page);
      for (int i = 0; i < objects && i < 20000; ++i) {
        TAMREL_PDF_PAGEOBJECT object = FPDFPage_GetObject(page, i);
        float corners[8];
        FPDFPageObj_GetRotatedBounds(object, corners);
        const int segments = FPDFPath_CountSegments(object);
        for (int s = 0; s < segments && s < 100; ++s) {
          float px = 0, py = 0;
          FPDFPathSegment_GetPoint(FPDFPath_GetPathSegment(object, s), &px, &py);
        }
      }
      FPDF_ClosePage(page);
    }
  }
  FPDF_CloseDocument(document);
  return 0;
}
