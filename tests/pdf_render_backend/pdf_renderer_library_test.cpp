// The renderer library's C interface called directly, as the page operations call it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <set>

#include "renderer_test_support.h"
#include "tests/pdf_backend/fixtures/pdf_fixtures.h"
#include "tests/support/temporary_directory.h"

namespace tamrel {
namespace {

using testing::renderer_fixtures;

const PdfRendererApi& api() { return testing::test_renderer_api(); }

struct OpenedFile {
  std::string bytes;
  TamrelPdfFileAccess access{};
};

int read_from_string(void* context, unsigned long position, unsigned char* buffer, unsigned long size) {
  const auto* bytes = static_cast<const std::string*>(context);
  if (position > bytes->size() || size > bytes->size() - position) return 0;
  std::memcpy(buffer, bytes->data() + position, size);
  return 1;
}

int refuse_reads(void*, unsigned long, unsigned char*, unsigned long) { return 0; }

// Loads a document from memory; the deleter closes it.
std::unique_ptr<TamrelPdfDocument, void (*)(TAMREL_PDF_DOCUMENT)> load(OpenedFile& file) {
  file.access = TamrelPdfFileAccess{static_cast<unsigned long>(file.bytes.size()), read_from_string, &file.bytes};
  return {api().FPDF_LoadCustomDocument(&file.access, nullptr), api().FPDF_CloseDocument};
}

TEST(PdfRendererLibrary, LoadFailuresAnswerTheirLastErrorCode) {
  OpenedFile not_pdf{"plain text, not a document", {}};
  EXPECT_EQ(load(not_pdf), nullptr);
  EXPECT_EQ(api().FPDF_GetLastError(), static_cast<unsigned long>(TAMREL_PDF_ERR_FORMAT));

  OpenedFile encrypted{testing::read_file(renderer_fixtures() / "hostile" / "encrypted.pdf"), {}};
  ASSERT_FALSE(encrypted.bytes.empty());
  EXPECT_EQ(load(encrypted), nullptr);
  EXPECT_EQ(api().FPDF_GetLastError(), static_cast<unsigned long>(TAMREL_PDF_ERR_PASSWORD));

  TamrelPdfFileAccess unreadable{4096, refuse_reads, nullptr};
  EXPECT_EQ(api().FPDF_LoadCustomDocument(&unreadable, nullptr), nullptr);
  EXPECT_NE(api().FPDF_GetLastError(), static_cast<unsigned long>(TAMREL_PDF_ERR_SUCCESS));
  EXPECT_EQ(api().FPDF_LoadCustomDocument(nullptr, nullptr), nullptr);

  OpenedFile letter{testing::read_file(renderer_fixtures() / "letter3.pdf"), {}};
  auto document = load(letter);
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(api().FPDF_GetLastError(), static_cast<unsigned long>(TAMREL_PDF_ERR_SUCCESS));
  EXPECT_EQ(api().FPDF_GetPageCount(document.get()), 3);
  EXPECT_EQ(api().FPDF_LoadPage(document.get(), 3), nullptr);
  EXPECT_EQ(api().FPDF_LoadPage(document.get(), -1), nullptr);
}

TEST(PdfRendererLibrary, PageSpaceIsTheShownPageAndMapsToDevicePixels) {
  OpenedFile rotated{testing::read_file(renderer_fixtures() / "rotated.pdf"), {}};
  auto document = load(rotated);
  ASSERT_NE(document, nullptr);
  TAMREL_PDF_PAGE page = api().FPDF_LoadPage(document.get(), 0);
  ASSERT_NE(page, nullptr);
  // The crop box with the page's quarter turn applied.
  EXPECT_EQ(api().FPDF_GetPageWidthF(page), 792.0F);
  EXPECT_EQ(api().FPDF_GetPageHeightF(page), 612.0F);
  int x = -1, y = -1;
  ASSERT_EQ(api().FPDF_PageToDevice(page, 0, 0, 1584, 1224, 0, 0, 612, &x, &y), 1);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  ASSERT_EQ(api().FPDF_PageToDevice(page, 10, 20, 1584, 1224, 0, 792, 0, &x, &y), 1);
  EXPECT_EQ(x, 1594);
  EXPECT_EQ(y, 1244);
  EXPECT_EQ(api().FPDF_PageToDevice(page, 0, 0, 100, 100, 1, 0, 0, &x, &y), 0);
  api().FPDF_ClosePage(page);
}

TEST(PdfRendererLibrary, BitmapsAreBlueGreenRedAlphaAndOnlyScaleAndShiftIsDrawn) {
  EXPECT_EQ(api().FPDFBitmap_CreateEx(10, 10, 3, nullptr, 0), nullptr);
  EXPECT_EQ(api().FPDFBitmap_CreateEx(0, 10, TAMREL_PDF_BITMAP_BGRA, nullptr, 0), nullptr);
  TAMREL_PDF_BITMAP bitmap = api().FPDFBitmap_CreateEx(4, 2, TAMREL_PDF_BITMAP_BGRA, nullptr, 0);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(api().FPDFBitmap_GetStride(bitmap), 16);
  EXPECT_EQ(api().FPDFBitmap_GetFormat(bitmap), TAMREL_PDF_BITMAP_BGRA);
  ASSERT_EQ(api().FPDFBitmap_FillRect(bitmap, 0, 0, 4, 2, 0xFF102030UL), 1);
  const auto* pixels = static_cast<const unsigned char*>(api().FPDFBitmap_GetBuffer(bitmap));
  EXPECT_EQ(std::vector<unsigned char>(pixels, pixels + 4), (std::vector<unsigned char>{0x30, 0x20, 0x10, 0xFF}));

  OpenedFile letter{testing::read_file(renderer_fixtures() / "letter3.pdf"), {}};
  auto document = load(letter);
  TAMREL_PDF_PAGE page = api().FPDF_LoadPage(document.get(), 0);
  ASSERT_NE(page, nullptr);
  const TamrelPdfRect clip{0, 0, 4, 2};
  for (const TamrelPdfMatrix& refused : {TamrelPdfMatrix{1, 0.5F, 0, 1, 0, 0}, TamrelPdfMatrix{1, 0, 0, -1, 0, 0},
                                         TamrelPdfMatrix{1, 0, 0, 1, 5, 0}}) {
    EXPECT_EQ(api().FPDF_RenderPageBitmapWithMatrix(bitmap, page, &refused, &clip, 0), 0);
  }
  // Drawn over the fill: the top-left corner of the page is white paper.
  const TamrelPdfMatrix scale{1, 0, 0, 1, 0, 0};
  ASSERT_EQ(api().FPDF_RenderPageBitmapWithMatrix(bitmap, page, &scale, &clip, 0), 1);
  EXPECT_EQ(std::vector<unsigned char>(pixels, pixels + 4), (std::vector<unsigned char>{0xFF, 0xFF, 0xFF, 0xFF}));
  api().FPDF_ClosePage(page);
  api().FPDFBitmap_Destroy(bitmap);
}

TEST(PdfRendererLibrary, PageObjectsCarryTheirKindsAndPathSegments) {
  OpenedFile objects{testing::read_file(renderer_fixtures() / "objects.pdf"), {}};
  auto document = load(objects);
  TAMREL_PDF_PAGE page = api().FPDF_LoadPage(document.get(), 0);
  ASSERT_NE(page, nullptr);
  const int count = api().FPDFPage_CountObjects(page);
  std::multiset<int> kinds;
  bool saw_curve = false;
  for (int i = 0; i < count; ++i) {
    TAMREL_PDF_PAGEOBJECT object = api().FPDFPage_GetObject(page, i);
    kinds.insert(api().FPDFPageObj_GetType(object));
    if (api().FPDFPageObj_GetType(object) != TAMREL_PDF_OBJECT_PATH) continue;
    const int segments = api().FPDFPath_CountSegments(object);
    ASSERT_GT(segments, 0);
    EXPECT_EQ(api().FPDFPathSegment_GetType(api().FPDFPath_GetPathSegment(object, 0)), TAMREL_PDF_SEGMENT_MOVE);
    for (int s = 1; s < segments; ++s) {
      saw_curve |= api().FPDFPathSegment_GetType(api().FPDFPath_GetPathSegment(object, s)) == TAMREL_PDF_SEGMENT_BEZIER;
    }
  }
  EXPECT_EQ(kinds.count(TAMREL_PDF_OBJECT_IMAGE), 1u);
  EXPECT_EQ(kinds.count(TAMREL_PDF_OBJECT_FORM), 1u);
  EXPECT_EQ(kinds.count(TAMREL_PDF_OBJECT_PATH), 6u);  // two rectangles, outline, curve, two edge paths
  EXPECT_TRUE(saw_curve);
  EXPECT_EQ(api().FPDFPage_GetObject(page, count), nullptr);
  EXPECT_EQ(api().FPDFPath_CountSegments(nullptr), -1);
  api().FPDF_ClosePage(page);
}

}  // namespace
}  // namespace tamrel
