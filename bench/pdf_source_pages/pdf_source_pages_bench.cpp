// The two halves of bench/pdf_source_pages.sh:
//
//   pdf_source_pages_bench draw OUT.pdf        a cairo-drawn 50-page PDF (text, one image and
//                                               rules on every page)
//   pdf_source_pages_bench render IN.pdf DIR   render_pdf_source_pages of every page into the
//                                               library folder DIR (PNG pages, hashed and synced)
//
// The script times `render` against `pdftoppm -r 120 -png` on the same file.
#include <cairo-pdf.h>
#include <cairo.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <fmt/format.h>

#include "pdf_render_backend/pdf_page_operations.h"
#include "pdf_render_backend/pdf_render_binding.h"

namespace {

constexpr int kPages = 50;

int draw(const char* out) {
  constexpr double width = 612;
  constexpr double height = 792;
  cairo_surface_t* pdf = cairo_pdf_surface_create(out, width, height);
  cairo_t* cr = cairo_create(pdf);
  // One 200 x 150 gradient image, drawn once on every page.
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 200, 150);
  {
    cairo_t* ic = cairo_create(image);
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 200, 150);
    cairo_pattern_add_color_stop_rgb(gradient, 0, 0.2, 0.4, 0.8);
    cairo_pattern_add_color_stop_rgb(gradient, 1, 0.9, 0.7, 0.1);
    cairo_set_source(ic, gradient);
    cairo_paint(ic);
    cairo_pattern_destroy(gradient);
    cairo_destroy(ic);
  }
  for (int page = 0; page < kPages; ++page) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_select_font_face(cr, "DejaVu Serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 11);
    for (int line = 0; line < 40; ++line) {
      cairo_move_to(cr, 72, 72 + line * 14);
      const std::string text = fmt::format("Page {} line {}: the membrane keeps the cell's contents apart from "
                                           "its surroundings.", page + 1, line + 1);
      cairo_show_text(cr, text.c_str());
    }
    cairo_set_line_width(cr, 0.8);
    for (int rule = 0; rule < 6; ++rule) {
      cairo_move_to(cr, 72, 640 + rule * 12);
      cairo_line_to(cr, 540, 640 + rule * 12);
    }
    cairo_stroke(cr);
    cairo_set_source_surface(cr, image, 380, 620);
    cairo_paint(cr);
    cairo_show_page(cr);
  }
  cairo_surface_destroy(image);
  cairo_destroy(cr);
  cairo_surface_finish(pdf);
  const bool ok = cairo_surface_status(pdf) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(pdf);
  return ok ? 0 : 1;
}

class NoProgress final : public tamrel::DocumentProgressSink {
 public:
  tamrel::Result<void> report(std::uint32_t, std::uint64_t, std::uint64_t) override { return {}; }
};

int render(const char* pdf, const char* directory) {
  auto runtime = tamrel::bind_pdfium_runtime(std::nullopt);
  if (!runtime) {
    std::fprintf(stderr, "pdf_source_pages_bench: %s\n", runtime.error().c_str());
    return 1;
  }
  NoProgress progress;
  auto pages = tamrel::render_pdf_source_pages(directory, *runtime, "0123456789abcdef0123456789abcdef", pdf, kPages,
                                               progress);
  if (!pages) {
    std::fprintf(stderr, "pdf_source_pages_bench: %s\n", pages.error().message.c_str());
    return 1;
  }
  return pages->size() == kPages ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "draw" && argc == 3) return draw(argv[2]);
  if (command == "render" && argc == 4) return render(argv[2], argv[3]);
  std::fprintf(stderr, "usage: pdf_source_pages_bench draw OUT.pdf | render IN.pdf DIR\n");
  return 2;
}
