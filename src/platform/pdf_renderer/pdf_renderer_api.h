/* The C interface of Tamrel's PDF page renderer library (libpdfium.so), built in this tree over
 * poppler and loaded at run time by the render binding. The library and the binder both include
 * this header, so the entry points, their calling contract and the record layouts have one source.
 *
 * Conventions every entry point keeps:
 * - Page space is PDF points of the page as it is shown: the crop box with the page's rotation
 *   applied, origin at the bottom-left corner, y upwards.
 * - No C++ exception leaves an entry point; failures answer null, 0, -1 or false as documented.
 * - The library is not thread-safe: callers serialise every call (the render lock). */
#ifndef TAMREL_PDF_RENDERER_API_H
#define TAMREL_PDF_RENDERER_API_H

#ifdef __cplusplus
extern "C" {
#endif

/* The calling contract of this header. The binder resolves the marker entry point below and
 * refuses a library that answers another value, so a library that only shares the function
 * names is rejected instead of being called. */
#define TAMREL_PDF_RENDERER_ABI_VERSION 1

typedef struct TamrelPdfDocument* TAMREL_PDF_DOCUMENT;
typedef struct TamrelPdfPage* TAMREL_PDF_PAGE;
typedef struct TamrelPdfTextPage* TAMREL_PDF_TEXTPAGE;
typedef struct TamrelPdfBitmap* TAMREL_PDF_BITMAP;
typedef struct TamrelPdfPageObject* TAMREL_PDF_PAGEOBJECT;
typedef struct TamrelPdfPathSegment* TAMREL_PDF_PATHSEGMENT;

/* On-demand reads of a document: the library asks for blocks as it needs them. read_block
 * answers non-zero when it filled `size` bytes at `position`, 0 on failure. */
typedef struct TamrelPdfFileAccess {
  unsigned long total_length;
  int (*read_block)(void* context, unsigned long position, unsigned char* buffer, unsigned long size);
  void* context;
} TamrelPdfFileAccess;

/* x' = a·x + c·y + e, y' = b·x + d·y + f. */
typedef struct TamrelPdfMatrix {
  float a, b, c, d, e, f;
} TamrelPdfMatrix;

typedef struct TamrelPdfRect {
  float left, top, right, bottom;
} TamrelPdfRect;

/* Answers of FPDF_GetLastError after a failed load. */
#define TAMREL_PDF_ERR_SUCCESS 0
#define TAMREL_PDF_ERR_UNKNOWN 1
#define TAMREL_PDF_ERR_FILE 2
#define TAMREL_PDF_ERR_FORMAT 3
#define TAMREL_PDF_ERR_PASSWORD 4

/* Bitmap format 4: four bytes a pixel, blue, green, red, alpha in memory. */
#define TAMREL_PDF_BITMAP_BGRA 4

#define TAMREL_PDF_OBJECT_UNKNOWN 0
#define TAMREL_PDF_OBJECT_TEXT 1
#define TAMREL_PDF_OBJECT_PATH 2
#define TAMREL_PDF_OBJECT_IMAGE 3
#define TAMREL_PDF_OBJECT_SHADING 4
#define TAMREL_PDF_OBJECT_FORM 5

#define TAMREL_PDF_SEGMENT_UNKNOWN -1
#define TAMREL_PDF_SEGMENT_LINE 0
#define TAMREL_PDF_SEGMENT_BEZIER 1
#define TAMREL_PDF_SEGMENT_MOVE 2

#if defined(__GNUC__)
#define TAMREL_PDF_EXPORT __attribute__((visibility("default")))
#else
#define TAMREL_PDF_EXPORT
#endif

TAMREL_PDF_EXPORT int tamrel_pdf_renderer_abi_version(void);

TAMREL_PDF_EXPORT void FPDF_InitLibrary(void);
TAMREL_PDF_EXPORT TAMREL_PDF_DOCUMENT FPDF_LoadCustomDocument(const TamrelPdfFileAccess* access, const char* password);
TAMREL_PDF_EXPORT unsigned long FPDF_GetLastError(void);
TAMREL_PDF_EXPORT int FPDF_GetPageCount(TAMREL_PDF_DOCUMENT document);
TAMREL_PDF_EXPORT void FPDF_CloseDocument(TAMREL_PDF_DOCUMENT document);

TAMREL_PDF_EXPORT TAMREL_PDF_PAGE FPDF_LoadPage(TAMREL_PDF_DOCUMENT document, int index);
TAMREL_PDF_EXPORT void FPDF_ClosePage(TAMREL_PDF_PAGE page);
TAMREL_PDF_EXPORT float FPDF_GetPageWidthF(TAMREL_PDF_PAGE page);
TAMREL_PDF_EXPORT float FPDF_GetPageHeightF(TAMREL_PDF_PAGE page);

/* first_scan must be null (the library owns the pixels); stride 0 picks width × 4. */
TAMREL_PDF_EXPORT TAMREL_PDF_BITMAP FPDFBitmap_CreateEx(int width, int height, int format, void* first_scan, int stride);
/* color is 0xAARRGGBB. */
TAMREL_PDF_EXPORT int FPDFBitmap_FillRect(TAMREL_PDF_BITMAP bitmap, int left, int top, int width, int height, unsigned long color);
/* Only a scale-and-shift matrix (a, d > 0, b = c = 0, e, f <= 0) is drawn; any other answers false. */
TAMREL_PDF_EXPORT int FPDF_RenderPageBitmapWithMatrix(TAMREL_PDF_BITMAP bitmap, TAMREL_PDF_PAGE page, const TamrelPdfMatrix* matrix, const TamrelPdfRect* clip, int flags);
TAMREL_PDF_EXPORT int FPDFBitmap_GetWidth(TAMREL_PDF_BITMAP bitmap);
TAMREL_PDF_EXPORT int FPDFBitmap_GetHeight(TAMREL_PDF_BITMAP bitmap);
TAMREL_PDF_EXPORT int FPDFBitmap_GetFormat(TAMREL_PDF_BITMAP bitmap);
TAMREL_PDF_EXPORT int FPDFBitmap_GetStride(TAMREL_PDF_BITMAP bitmap);
TAMREL_PDF_EXPORT void* FPDFBitmap_GetBuffer(TAMREL_PDF_BITMAP bitmap);
TAMREL_PDF_EXPORT void FPDFBitmap_Destroy(TAMREL_PDF_BITMAP bitmap);
/* Maps a page-space point into a size_x × size_y drawing at (start_x, start_y); rotate 0 only. */
TAMREL_PDF_EXPORT int FPDF_PageToDevice(TAMREL_PDF_PAGE page, int start_x, int start_y, int size_x, int size_y, int rotate, double page_x, double page_y, int* device_x, int* device_y);

TAMREL_PDF_EXPORT TAMREL_PDF_TEXTPAGE FPDFText_LoadPage(TAMREL_PDF_PAGE page);
TAMREL_PDF_EXPORT void FPDFText_ClosePage(TAMREL_PDF_TEXTPAGE text_page);
TAMREL_PDF_EXPORT int FPDFText_CountChars(TAMREL_PDF_TEXTPAGE text_page);
TAMREL_PDF_EXPORT unsigned int FPDFText_GetUnicode(TAMREL_PDF_TEXTPAGE text_page, int index);
/* 1 for a space or line break the library inserted, 0 for a character of the page, -1 on error. */
TAMREL_PDF_EXPORT int FPDFText_IsGenerated(TAMREL_PDF_TEXTPAGE text_page, int index);
TAMREL_PDF_EXPORT double FPDFText_GetFontSize(TAMREL_PDF_TEXTPAGE text_page, int index);
TAMREL_PDF_EXPORT int FPDFText_GetMatrix(TAMREL_PDF_TEXTPAGE text_page, int index, TamrelPdfMatrix* matrix);
TAMREL_PDF_EXPORT int FPDFText_GetCharOrigin(TAMREL_PDF_TEXTPAGE text_page, int index, double* x, double* y);
TAMREL_PDF_EXPORT int FPDFText_GetLooseCharBox(TAMREL_PDF_TEXTPAGE text_page, int index, TamrelPdfRect* rect);
TAMREL_PDF_EXPORT int FPDFText_CountRects(TAMREL_PDF_TEXTPAGE text_page, int start_index, int count);
TAMREL_PDF_EXPORT int FPDFText_GetRect(TAMREL_PDF_TEXTPAGE text_page, int rect_index, double* left, double* top, double* right, double* bottom);
/* Writes the UTF-16 text inside the rectangle; with a null buffer answers the length in units. */
TAMREL_PDF_EXPORT int FPDFText_GetBoundedText(TAMREL_PDF_TEXTPAGE text_page, double left, double top, double right, double bottom, unsigned short* buffer, int buffer_length);

TAMREL_PDF_EXPORT int FPDFPage_CountObjects(TAMREL_PDF_PAGE page);
TAMREL_PDF_EXPORT TAMREL_PDF_PAGEOBJECT FPDFPage_GetObject(TAMREL_PDF_PAGE page, int index);
TAMREL_PDF_EXPORT int FPDFPageObj_GetType(TAMREL_PDF_PAGEOBJECT object);
/* The object's four corners in page space: x1, y1 … x4, y4. */
TAMREL_PDF_EXPORT int FPDFPageObj_GetRotatedBounds(TAMREL_PDF_PAGEOBJECT object, float corners[8]);
TAMREL_PDF_EXPORT int FPDFPath_CountSegments(TAMREL_PDF_PAGEOBJECT path);
TAMREL_PDF_EXPORT TAMREL_PDF_PATHSEGMENT FPDFPath_GetPathSegment(TAMREL_PDF_PAGEOBJECT path, int index);
TAMREL_PDF_EXPORT int FPDFPathSegment_GetType(TAMREL_PDF_PATHSEGMENT segment);
TAMREL_PDF_EXPORT int FPDFPathSegment_GetPoint(TAMREL_PDF_PATHSEGMENT segment, float* x, float* y);

#ifdef __cplusplus
}
#endif

#endif
