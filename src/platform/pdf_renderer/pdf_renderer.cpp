// The page renderer library over poppler: documents read on demand through the caller's
// file-access record, pages drawn by poppler's raster device, characters from its text device,
// and page objects recorded by a device of our own. Every entry point catches everything, so no
// C++ exception crosses the C boundary, and poppler's messages are dropped instead of reaching
// standard error (they can quote page text).
#include "platform/pdf_renderer/pdf_renderer_api.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <CachedFile.h>
#include <Error.h>
#include <GfxState.h>
#include <GlobalParams.h>
#include <OutputDev.h>
#include <PDFDoc.h>
#include <Page.h>
#include <SplashOutputDev.h>
#include <Stream.h>
#include <XRef.h>
#include <TextOutputDev.h>
#include <splash/SplashBitmap.h>

namespace {

unsigned long g_last_error = TAMREL_PDF_ERR_SUCCESS;

void drop_poppler_message(ErrorCategory, Goffset, const char*) {}

// Feeds poppler's cache from the caller's read-block callback, one requested range at a time.
class CallbackLoader final : public CachedFileLoader {
 public:
  explicit CallbackLoader(TamrelPdfFileAccess access) : access_(access) {}
  size_t init(CachedFile*) override { return access_.total_length; }
  int load(const std::vector<ByteRange>& ranges, CachedFileWriter* writer) override {
    std::vector<unsigned char> buffer;
    for (const ByteRange& range : ranges) {
      // The cache asks for whole chunks, so the last range may reach past the end of the file.
      if (range.offset >= access_.total_length) continue;
      const unsigned long length =
          std::min<unsigned long>(range.length, access_.total_length - static_cast<unsigned long>(range.offset));
      if (length == 0) continue;
      buffer.resize(length);
      if (access_.read_block(access_.context, static_cast<unsigned long>(range.offset), buffer.data(), length) == 0) {
        return -1;
      }
      writer->write(reinterpret_cast<const char*>(buffer.data()), length);
    }
    return 0;
  }

 private:
  TamrelPdfFileAccess access_;
};

struct SegmentRecord {
  int type;
  float x, y;
};

struct ObjectRecord {
  int type = TAMREL_PDF_OBJECT_UNKNOWN;
  float corners[8] = {};
  std::vector<SegmentRecord> segments;
};

}  // namespace

struct TamrelPdfDocument {
  std::unique_ptr<PDFDoc> doc;
};

struct TamrelPdfPathSegment {
  SegmentRecord record;
};

struct TamrelPdfPageObject {
  ObjectRecord record;
  std::vector<TamrelPdfPathSegment> segments;
};

struct TamrelPdfPage {
  TamrelPdfDocument* document = nullptr;
  int number = 1;  // poppler's 1-based page number
  double width = 0;
  double height = 0;
  bool objects_read = false;
  std::vector<std::unique_ptr<TamrelPdfPageObject>> objects;
};

struct TamrelPdfBitmap {
  int width = 0;
  int height = 0;
  int stride = 0;
  std::vector<unsigned char> pixels;
};

namespace {

struct CharRecord {
  unsigned int code = 0;
  bool generated = false;
  double font_size = 0;
  double origin_x = 0, origin_y = 0;                // page space
  double left = 0, top = 0, right = 0, bottom = 0;  // page space (top > bottom)
};

}  // namespace

struct TamrelPdfTextPage {
  std::vector<CharRecord> chars;
  std::vector<TamrelPdfRect> rects;
};

namespace {

// Records the page's drawing operations as page objects, in device space at 72 dpi (top-left
// origin, the page's rotation applied), converted to page space when stored.
class ObjectRecorder final : public OutputDev {
 public:
  explicit ObjectRecorder(double page_height) : page_height_(page_height) {}
  bool upsideDown() override { return true; }
  bool useDrawChar() override { return true; }
  bool interpretType3Chars() override { return false; }
  bool useShadedFills(int) override { return true; }
  bool useDrawForm() override { return true; }
  bool needCharCount() override { return false; }

  std::vector<ObjectRecord> objects;

  void stroke(GfxState* state) override { add_path(state); }
  void fill(GfxState* state) override { add_path(state); }
  void eoFill(GfxState* state) override { add_path(state); }

  void drawImageMask(GfxState* state, Object*, Stream*, int, int, bool, bool, bool) override { add_unit_square(state); }
  void drawImage(GfxState* state, Object*, Stream*, int, int, GfxImageColorMap*, bool, const int*, bool) override {
    add_unit_square(state);
  }
  void drawMaskedImage(GfxState* state, Object*, Stream*, int, int, GfxImageColorMap*, bool, Stream*, int, int, bool,
                       bool) override {
    add_unit_square(state);
  }
  void drawSoftMaskedImage(GfxState* state, Object*, Stream*, int, int, GfxImageColorMap*, bool, Stream*, int, int,
                           GfxImageColorMap*, bool) override {
    add_unit_square(state);
  }
  bool functionShadedFill(GfxState* state, GfxFunctionShading*) override { return add_shading(state); }
  bool axialShadedFill(GfxState* state, GfxAxialShading*, double, double) override { return add_shading(state); }
  bool radialShadedFill(GfxState* state, GfxRadialShading*, double, double) override { return add_shading(state); }
  bool gouraudTriangleShadedFill(GfxState* state, GfxGouraudTriangleShading*) override { return add_shading(state); }
  bool patchMeshShadedFill(GfxState* state, GfxPatchMeshShading*) override { return add_shading(state); }

  void startPage(int, GfxState* state, XRef* xref) override {
    xref_ = xref;
    state_for_form_ = state;
  }
  // A form is recorded as one object: its bounding box through its matrix and the current
  // transformation (the form's content is not descended into).
  void drawForm(Ref id) override {
    if (state_for_form_ == nullptr || xref_ == nullptr) return;
    Object form = xref_->fetch(id);
    if (!form.isStream()) return;
    Dict* dict = form.streamGetDict();
    Object bbox = dict->lookup("BBox");
    if (!bbox.isArray() || bbox.arrayGetLength() != 4) return;
    double b[4] = {};
    for (int i = 0; i < 4; ++i) {
      Object n = bbox.arrayGet(i);
      if (!n.isNum()) return;
      b[i] = n.getNum();
    }
    double m[6] = {1, 0, 0, 1, 0, 0};
    Object matrix = dict->lookup("Matrix");
    if (matrix.isArray() && matrix.arrayGetLength() == 6) {
      for (int i = 0; i < 6; ++i) {
        Object n = matrix.arrayGet(i);
        if (n.isNum()) m[i] = n.getNum();
      }
    }
    ObjectRecord record;
    record.type = TAMREL_PDF_OBJECT_FORM;
    const double corners[4][2] = {{b[0], b[1]}, {b[2], b[1]}, {b[2], b[3]}, {b[0], b[3]}};
    for (int i = 0; i < 4; ++i) {
      const double fx = m[0] * corners[i][0] + m[2] * corners[i][1] + m[4];
      const double fy = m[1] * corners[i][0] + m[3] * corners[i][1] + m[5];
      double dx = 0, dy = 0;
      state_for_form_->transform(fx, fy, &dx, &dy);
      store_corner(record, i, dx, dy);
    }
    objects.push_back(std::move(record));
  }
  void updateCTM(GfxState* state, double, double, double, double, double, double) override { state_for_form_ = state; }
  void updateAll(GfxState* state) override { state_for_form_ = state; }
  void saveState(GfxState* state) override { state_for_form_ = state; }
  void restoreState(GfxState* state) override { state_for_form_ = state; }

  void beginString(GfxState*, const GooString*) override { text_open_ = false; }
  void drawChar(GfxState* state, double x, double y, double dx, double dy, double, double, CharCode, int,
                const Unicode*, int) override {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    state->transform(x, y, &x0, &y0);
    state->transform(x + dx, y + dy + state->getFontSize(), &x1, &y1);
    const Box box{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
    if (!text_open_) {
      add_box(TAMREL_PDF_OBJECT_TEXT, box);
      text_open_ = true;
      return;
    }
    grow_last(box);
  }
  void endString(GfxState*) override { text_open_ = false; }

 private:
  struct Box {
    double x0, y0, x1, y1;
  };

  Box clip_box(GfxState* state) const {
    Box box{};
    state->getClipBBox(&box.x0, &box.y0, &box.x1, &box.y1);
    return box;
  }

  void store_corner(ObjectRecord& record, int index, double x, double y) const {
    record.corners[index * 2] = static_cast<float>(x);
    record.corners[index * 2 + 1] = static_cast<float>(page_height_ - y);
  }

  void add_box(int type, Box box) {
    ObjectRecord record;
    record.type = type;
    store_corner(record, 0, box.x0, box.y1);
    store_corner(record, 1, box.x1, box.y1);
    store_corner(record, 2, box.x1, box.y0);
    store_corner(record, 3, box.x0, box.y0);
    objects.push_back(std::move(record));
  }

  void grow_last(Box box) {
    ObjectRecord& record = objects.back();
    const double left = std::min<double>(record.corners[0], box.x0);
    const double right = std::max<double>(record.corners[2], box.x1);
    const double bottom = std::min<double>(record.corners[1], page_height_ - box.y1);
    const double top = std::max<double>(record.corners[5], page_height_ - box.y0);
    record.corners[0] = record.corners[6] = static_cast<float>(left);
    record.corners[2] = record.corners[4] = static_cast<float>(right);
    record.corners[1] = record.corners[3] = static_cast<float>(bottom);
    record.corners[5] = record.corners[7] = static_cast<float>(top);
  }

  void add_unit_square(GfxState* state) {
    ObjectRecord record;
    record.type = TAMREL_PDF_OBJECT_IMAGE;
    const double* m = state->getCTM();
    const double unit[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
      const double x = m[0] * unit[i][0] + m[2] * unit[i][1] + m[4];
      const double y = m[1] * unit[i][0] + m[3] * unit[i][1] + m[5];
      store_corner(record, i, x, y);
    }
    objects.push_back(std::move(record));
  }

  bool add_shading(GfxState* state) {
    add_box(TAMREL_PDF_OBJECT_SHADING, clip_box(state));
    return true;
  }

  void add_path(GfxState* state) {
    const GfxPath* path = state->getPath();
    if (path == nullptr) return;
    ObjectRecord record;
    record.type = TAMREL_PDF_OBJECT_PATH;
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    auto add_point = [&](int type, double ux, double uy) {
      double dx = 0, dy = 0;
      state->transform(ux, uy, &dx, &dy);
      x0 = std::min(x0, dx);
      y0 = std::min(y0, dy);
      x1 = std::max(x1, dx);
      y1 = std::max(y1, dy);
      record.segments.push_back({type, static_cast<float>(dx), static_cast<float>(page_height_ - dy)});
    };
    for (int s = 0; s < path->getNumSubpaths(); ++s) {
      const GfxSubpath* sub = path->getSubpath(s);
      const int n = sub->getNumPoints();
      if (n == 0) continue;
      add_point(TAMREL_PDF_SEGMENT_MOVE, sub->getX(0), sub->getY(0));
      for (int i = 1; i < n; ++i) {
        add_point(sub->getCurve(i) ? TAMREL_PDF_SEGMENT_BEZIER : TAMREL_PDF_SEGMENT_LINE, sub->getX(i), sub->getY(i));
      }
    }
    if (record.segments.empty()) return;
    store_corner(record, 0, x0, y1);
    store_corner(record, 1, x1, y1);
    store_corner(record, 2, x1, y0);
    store_corner(record, 3, x0, y0);
    objects.push_back(std::move(record));
  }

  double page_height_;
  XRef* xref_ = nullptr;
  GfxState* state_for_form_ = nullptr;
  bool text_open_ = false;
};

// Device-space rectangle at 72 dpi to page space.
TamrelPdfRect to_page_rect(double x0, double y0, double x1, double y1, double page_height) {
  return TamrelPdfRect{static_cast<float>(x0), static_cast<float>(page_height - y0), static_cast<float>(x1),
                       static_cast<float>(page_height - y1)};
}

void append_utf16(std::vector<unsigned short>& out, unsigned int code) {
  if (code >= 0x10000 && code <= 0x10FFFF) {
    const unsigned int v = code - 0x10000;
    out.push_back(static_cast<unsigned short>(0xD800 + (v >> 10)));
    out.push_back(static_cast<unsigned short>(0xDC00 + (v & 0x3FF)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<unsigned short>(code));
  }
}

}  // namespace

extern "C" {

int tamrel_pdf_renderer_abi_version(void) { return TAMREL_PDF_RENDERER_ABI_VERSION; }

void FPDF_InitLibrary(void) {
  try {
    setErrorCallback(drop_poppler_message);
    if (!globalParams) {
      globalParams = std::make_unique<GlobalParams>();
      globalParams->setErrQuiet(true);
    }
  } catch (...) {
  }
}

TAMREL_PDF_DOCUMENT FPDF_LoadCustomDocument(const TamrelPdfFileAccess* access, const char* password) {
  try {
    if (access == nullptr || access->read_block == nullptr) {
      g_last_error = TAMREL_PDF_ERR_FILE;
      return nullptr;
    }
    FPDF_InitLibrary();
    auto* cached = new CachedFile(new CallbackLoader(*access));
    // The stream takes the cache's one reference and releases it when it goes.
    auto* stream = new CachedFileStream(cached, 0, false, cached->getLength(), Object(objNull));
    std::optional<GooString> user;
    if (password != nullptr) user.emplace(password);
    auto doc = std::make_unique<PDFDoc>(stream, std::optional<GooString>{}, user);
    if (!doc->isOk()) {
      switch (doc->getErrorCode()) {
        case errOpenFile:
          g_last_error = TAMREL_PDF_ERR_FILE;
          break;
        case errEncrypted:
          g_last_error = TAMREL_PDF_ERR_PASSWORD;
          break;
        case errDamaged:
        case errBadCatalog:
          g_last_error = TAMREL_PDF_ERR_FORMAT;
          break;
        default:
          g_last_error = TAMREL_PDF_ERR_UNKNOWN;
      }
      return nullptr;
    }
    g_last_error = TAMREL_PDF_ERR_SUCCESS;
    auto* document = new TamrelPdfDocument;
    document->doc = std::move(doc);
    return document;
  } catch (...) {
    g_last_error = TAMREL_PDF_ERR_UNKNOWN;
    return nullptr;
  }
}

unsigned long FPDF_GetLastError(void) { return g_last_error; }

int FPDF_GetPageCount(TAMREL_PDF_DOCUMENT document) {
  try {
    return document == nullptr ? -1 : document->doc->getNumPages();
  } catch (...) {
    return -1;
  }
}

void FPDF_CloseDocument(TAMREL_PDF_DOCUMENT document) {
  try {
    delete document;
  } catch (...) {
  }
}

TAMREL_PDF_PAGE FPDF_LoadPage(TAMREL_PDF_DOCUMENT document, int index) {
  try {
    if (document == nullptr || index < 0 || index >= document->doc->getNumPages()) return nullptr;
    Page* page = document->doc->getPage(index + 1);
    if (page == nullptr) return nullptr;
    auto* handle = new TamrelPdfPage;
    handle->document = document;
    handle->number = index + 1;
    const bool quarter_turn = page->getRotate() % 180 != 0;
    handle->width = quarter_turn ? page->getCropHeight() : page->getCropWidth();
    handle->height = quarter_turn ? page->getCropWidth() : page->getCropHeight();
    return handle;
  } catch (...) {
    return nullptr;
  }
}

void FPDF_ClosePage(TAMREL_PDF_PAGE page) {
  try {
    delete page;
  } catch (...) {
  }
}

float FPDF_GetPageWidthF(TAMREL_PDF_PAGE page) { return page == nullptr ? 0.0F : static_cast<float>(page->width); }
float FPDF_GetPageHeightF(TAMREL_PDF_PAGE page) { return page == nullptr ? 0.0F : static_cast<float>(page->height); }

TAMREL_PDF_BITMAP FPDFBitmap_CreateEx(int width, int height, int format, void* first_scan, int stride) {
  try {
    if (width <= 0 || height <= 0 || format != TAMREL_PDF_BITMAP_BGRA || first_scan != nullptr) return nullptr;
    if (width > 65535 || height > 65535) return nullptr;
    const int row = width * 4;
    if (stride == 0) stride = row;
    if (stride < row) return nullptr;
    auto* bitmap = new TamrelPdfBitmap;
    bitmap->width = width;
    bitmap->height = height;
    bitmap->stride = stride;
    bitmap->pixels.assign(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height), 0);
    return bitmap;
  } catch (...) {
    return nullptr;
  }
}

int FPDFBitmap_FillRect(TAMREL_PDF_BITMAP bitmap, int left, int top, int width, int height, unsigned long color) {
  if (bitmap == nullptr) return 0;
  const int x0 = std::max(0, left), y0 = std::max(0, top);
  const int x1 = std::min(bitmap->width, left + width), y1 = std::min(bitmap->height, top + height);
  const unsigned char pixel[4] = {static_cast<unsigned char>(color & 0xFF), static_cast<unsigned char>((color >> 8) & 0xFF),
                                  static_cast<unsigned char>((color >> 16) & 0xFF),
                                  static_cast<unsigned char>((color >> 24) & 0xFF)};
  for (int y = y0; y < y1; ++y) {
    unsigned char* row = bitmap->pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(bitmap->stride);
    for (int x = x0; x < x1; ++x) std::memcpy(row + static_cast<std::size_t>(x) * 4, pixel, 4);
  }
  return 1;
}

int FPDF_RenderPageBitmapWithMatrix(TAMREL_PDF_BITMAP bitmap, TAMREL_PDF_PAGE page, const TamrelPdfMatrix* matrix,
                                    const TamrelPdfRect*, int) {
  try {
    if (bitmap == nullptr || page == nullptr || matrix == nullptr) return 0;
    const TamrelPdfMatrix& m = *matrix;
    if (m.b != 0.0F || m.c != 0.0F || !(m.a > 0.0F) || !(m.d > 0.0F) || m.e > 0.0F || m.f > 0.0F) return 0;
    if (!std::isfinite(m.a) || !std::isfinite(m.d) || !std::isfinite(m.e) || !std::isfinite(m.f)) return 0;
    SplashColor paper;
    paper[0] = paper[1] = paper[2] = 0xFF;
    paper[3] = 0xFF;
    SplashOutputDev device(splashModeXBGR8, 4, false, paper);
    device.setFontAntialias(true);
    device.setVectorAntialias(true);
    device.startDoc(page->document->doc.get());
    const double h_dpi = 72.0 * static_cast<double>(m.a);
    const double v_dpi = 72.0 * static_cast<double>(m.d);
    const int slice_x = static_cast<int>(std::lround(-static_cast<double>(m.e)));
    const int slice_y = static_cast<int>(std::lround(-static_cast<double>(m.f)));
    page->document->doc->displayPageSlice(&device, page->number, h_dpi, v_dpi, 0, false, true, false, slice_x, slice_y,
                                          bitmap->width, bitmap->height);
    SplashBitmap* drawn = device.getBitmap();
    if (drawn == nullptr) return 0;
    const int w = std::min(bitmap->width, drawn->getWidth());
    const int h = std::min(bitmap->height, drawn->getHeight());
    const unsigned char* source = drawn->getDataPtr();
    for (int y = 0; y < h; ++y) {
      const unsigned char* from = source + static_cast<std::ptrdiff_t>(y) * drawn->getRowSize();
      unsigned char* to = bitmap->pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(bitmap->stride);
      for (int x = 0; x < w; ++x) {
        to[x * 4] = from[x * 4];
        to[x * 4 + 1] = from[x * 4 + 1];
        to[x * 4 + 2] = from[x * 4 + 2];
        to[x * 4 + 3] = 0xFF;
      }
    }
    return 1;
  } catch (...) {
    return 0;
  }
}

int FPDFBitmap_GetWidth(TAMREL_PDF_BITMAP bitmap) { return bitmap == nullptr ? 0 : bitmap->width; }
int FPDFBitmap_GetHeight(TAMREL_PDF_BITMAP bitmap) { return bitmap == nullptr ? 0 : bitmap->height; }
int FPDFBitmap_GetFormat(TAMREL_PDF_BITMAP bitmap) { return bitmap == nullptr ? 0 : TAMREL_PDF_BITMAP_BGRA; }
int FPDFBitmap_GetStride(TAMREL_PDF_BITMAP bitmap) { return bitmap == nullptr ? 0 : bitmap->stride; }
void* FPDFBitmap_GetBuffer(TAMREL_PDF_BITMAP bitmap) { return bitmap == nullptr ? nullptr : bitmap->pixels.data(); }
void FPDFBitmap_Destroy(TAMREL_PDF_BITMAP bitmap) { delete bitmap; }

int FPDF_PageToDevice(TAMREL_PDF_PAGE page, int start_x, int start_y, int size_x, int size_y, int rotate,
                      double page_x, double page_y, int* device_x, int* device_y) {
  if (page == nullptr || device_x == nullptr || device_y == nullptr || rotate != 0) return 0;
  if (page->width <= 0 || page->height <= 0 || !std::isfinite(page_x) || !std::isfinite(page_y)) return 0;
  const double x = start_x + page_x * size_x / page->width;
  const double y = start_y + (page->height - page_y) * size_y / page->height;
  if (std::fabs(x) > 2e9 || std::fabs(y) > 2e9) return 0;
  *device_x = static_cast<int>(std::lround(x));
  *device_y = static_cast<int>(std::lround(y));
  return 1;
}

TAMREL_PDF_TEXTPAGE FPDFText_LoadPage(TAMREL_PDF_PAGE page) {
  try {
    if (page == nullptr) return nullptr;
    TextOutputDev device(nullptr, false, 0, false, false);
    if (!device.isOk()) return nullptr;
    page->document->doc->displayPage(&device, page->number, 72, 72, 0, false, true, false);
    std::unique_ptr<TextPage, void (*)(TextPage*)> text(device.takeText(), [](TextPage* t) {
      if (t != nullptr) t->decRefCnt();
    });
    if (!text) return nullptr;
    auto* result = new TamrelPdfTextPage;
    const double h = page->height;
    auto generated = [&](unsigned int code) {
      CharRecord record;
      record.code = code;
      record.generated = true;
      result->chars.push_back(record);
    };
    bool first_line = true;
    for (const TextFlow* flow = text->getFlows(); flow != nullptr; flow = flow->getNext()) {
      for (const TextBlock* block = flow->getBlocks(); block != nullptr; block = block->getNext()) {
        for (const TextLine* line = block->getLines(); line != nullptr; line = line->getNext()) {
          if (!first_line) {
            generated('\r');
            generated('\n');
          }
          first_line = false;
          for (const TextWord* word = line->getWords(); word != nullptr; word = word->getNext()) {
            double wx0 = 0, wy0 = 0, wx1 = 0, wy1 = 0;
            word->getBBox(&wx0, &wy0, &wx1, &wy1);
            result->rects.push_back(to_page_rect(wx0, wy0, wx1, wy1, h));
            for (int i = 0; i < word->getLength(); ++i) {
              double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
              word->getCharBBox(i, &x0, &y0, &x1, &y1);
              CharRecord record;
              record.code = *word->getChar(i);
              record.font_size = word->getFontSize();
              record.left = x0;
              record.right = x1;
              record.top = h - y0;
              record.bottom = h - y1;
              record.origin_x = x0;
              record.origin_y = h - word->getBaseline();
              result->chars.push_back(record);
            }
            if (word->getNext() != nullptr && word->getSpaceAfter()) generated(' ');
          }
        }
      }
    }
    return result;
  } catch (...) {
    return nullptr;
  }
}

void FPDFText_ClosePage(TAMREL_PDF_TEXTPAGE text_page) { delete text_page; }

namespace {
const CharRecord* char_at(TAMREL_PDF_TEXTPAGE text_page, int index) {
  if (text_page == nullptr || index < 0 || static_cast<std::size_t>(index) >= text_page->chars.size()) return nullptr;
  return &text_page->chars[static_cast<std::size_t>(index)];
}
}  // namespace

int FPDFText_CountChars(TAMREL_PDF_TEXTPAGE text_page) {
  return text_page == nullptr ? -1 : static_cast<int>(std::min<std::size_t>(text_page->chars.size(), 0x7FFFFFFF));
}

unsigned int FPDFText_GetUnicode(TAMREL_PDF_TEXTPAGE text_page, int index) {
  const CharRecord* c = char_at(text_page, index);
  return c == nullptr ? 0 : c->code;
}

int FPDFText_IsGenerated(TAMREL_PDF_TEXTPAGE text_page, int index) {
  const CharRecord* c = char_at(text_page, index);
  return c == nullptr ? -1 : (c->generated ? 1 : 0);
}

double FPDFText_GetFontSize(TAMREL_PDF_TEXTPAGE text_page, int index) {
  const CharRecord* c = char_at(text_page, index);
  return c == nullptr ? 0 : c->font_size;
}

int FPDFText_GetMatrix(TAMREL_PDF_TEXTPAGE text_page, int index, TamrelPdfMatrix* matrix) {
  const CharRecord* c = char_at(text_page, index);
  if (c == nullptr || matrix == nullptr || c->generated) return 0;
  // The font size already carries the text's scale, so the text matrix is the identity.
  *matrix = TamrelPdfMatrix{1, 0, 0, 1, static_cast<float>(c->origin_x), static_cast<float>(c->origin_y)};
  return 1;
}

int FPDFText_GetCharOrigin(TAMREL_PDF_TEXTPAGE text_page, int index, double* x, double* y) {
  const CharRecord* c = char_at(text_page, index);
  if (c == nullptr || x == nullptr || y == nullptr || c->generated) return 0;
  *x = c->origin_x;
  *y = c->origin_y;
  return 1;
}

int FPDFText_GetLooseCharBox(TAMREL_PDF_TEXTPAGE text_page, int index, TamrelPdfRect* rect) {
  const CharRecord* c = char_at(text_page, index);
  if (c == nullptr || rect == nullptr || c->generated) return 0;
  *rect = TamrelPdfRect{static_cast<float>(c->left), static_cast<float>(c->top), static_cast<float>(c->right),
                        static_cast<float>(c->bottom)};
  return 1;
}

int FPDFText_CountRects(TAMREL_PDF_TEXTPAGE text_page, int, int) {
  return text_page == nullptr ? 0 : static_cast<int>(std::min<std::size_t>(text_page->rects.size(), 0x7FFFFFFF));
}

int FPDFText_GetRect(TAMREL_PDF_TEXTPAGE text_page, int rect_index, double* left, double* top, double* right,
                     double* bottom) {
  if (text_page == nullptr || rect_index < 0 || static_cast<std::size_t>(rect_index) >= text_page->rects.size() ||
      left == nullptr || top == nullptr || right == nullptr || bottom == nullptr) {
    return 0;
  }
  const TamrelPdfRect& r = text_page->rects[static_cast<std::size_t>(rect_index)];
  *left = r.left;
  *top = r.top;
  *right = r.right;
  *bottom = r.bottom;
  return 1;
}

int FPDFText_GetBoundedText(TAMREL_PDF_TEXTPAGE text_page, double left, double top, double right, double bottom,
                            unsigned short* buffer, int buffer_length) {
  try {
    if (text_page == nullptr) return 0;
    std::vector<unsigned short> units;
    bool last_kept = false;
    for (const CharRecord& c : text_page->chars) {
      if (c.generated) {
        if (last_kept) append_utf16(units, c.code);
        continue;
      }
      const double cx = (c.left + c.right) / 2, cy = (c.top + c.bottom) / 2;
      last_kept = cx >= left && cx <= right && cy <= top && cy >= bottom;
      if (last_kept) append_utf16(units, c.code);
    }
    while (!units.empty() && (units.back() == ' ' || units.back() == '\n' || units.back() == '\r')) units.pop_back();
    const int count = static_cast<int>(std::min<std::size_t>(units.size(), 0x7FFFFFFF));
    if (buffer == nullptr || buffer_length <= 0) return count;
    const int written = std::min(count, buffer_length);
    std::memcpy(buffer, units.data(), static_cast<std::size_t>(written) * sizeof(unsigned short));
    return written;
  } catch (...) {
    return 0;
  }
}

namespace {
bool read_objects(TAMREL_PDF_PAGE page) {
  if (page->objects_read) return true;
  ObjectRecorder recorder(page->height);
  page->document->doc->displayPage(&recorder, page->number, 72, 72, 0, false, true, false);
  for (ObjectRecord& record : recorder.objects) {
    auto object = std::make_unique<TamrelPdfPageObject>();
    for (const SegmentRecord& segment : record.segments) object->segments.push_back(TamrelPdfPathSegment{segment});
    object->record = std::move(record);
    page->objects.push_back(std::move(object));
  }
  page->objects_read = true;
  return true;
}
}  // namespace

int FPDFPage_CountObjects(TAMREL_PDF_PAGE page) {
  try {
    if (page == nullptr || !read_objects(page)) return -1;
    return static_cast<int>(std::min<std::size_t>(page->objects.size(), 0x7FFFFFFF));
  } catch (...) {
    return -1;
  }
}

TAMREL_PDF_PAGEOBJECT FPDFPage_GetObject(TAMREL_PDF_PAGE page, int index) {
  try {
    if (page == nullptr || index < 0 || !read_objects(page)) return nullptr;
    if (static_cast<std::size_t>(index) >= page->objects.size()) return nullptr;
    return page->objects[static_cast<std::size_t>(index)].get();
  } catch (...) {
    return nullptr;
  }
}

int FPDFPageObj_GetType(TAMREL_PDF_PAGEOBJECT object) {
  return object == nullptr ? TAMREL_PDF_OBJECT_UNKNOWN : object->record.type;
}

int FPDFPageObj_GetRotatedBounds(TAMREL_PDF_PAGEOBJECT object, float corners[8]) {
  if (object == nullptr || corners == nullptr) return 0;
  std::memcpy(corners, object->record.corners, sizeof object->record.corners);
  return 1;
}

int FPDFPath_CountSegments(TAMREL_PDF_PAGEOBJECT path) {
  if (path == nullptr || path->record.type != TAMREL_PDF_OBJECT_PATH) return -1;
  return static_cast<int>(std::min<std::size_t>(path->segments.size(), 0x7FFFFFFF));
}

TAMREL_PDF_PATHSEGMENT FPDFPath_GetPathSegment(TAMREL_PDF_PAGEOBJECT path, int index) {
  if (path == nullptr || index < 0 || static_cast<std::size_t>(index) >= path->segments.size()) return nullptr;
  return &path->segments[static_cast<std::size_t>(index)];
}

int FPDFPathSegment_GetType(TAMREL_PDF_PATHSEGMENT segment) {
  return segment == nullptr ? TAMREL_PDF_SEGMENT_UNKNOWN : segment->record.type;
}

// Compiled out only in the binding's test fixture of a library that lacks one entry point.
#ifndef TAMREL_PDF_RENDERER_WITHOUT_SEGMENT_POINT
int FPDFPathSegment_GetPoint(TAMREL_PDF_PATHSEGMENT segment, float* x, float* y) {
  if (segment == nullptr || x == nullptr || y == nullptr) return 0;
  *x = segment->record.x;
  *y = segment->record.y;
  return 1;
}
#endif

}  // extern "C"
