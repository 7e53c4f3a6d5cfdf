#include "renderer_test_support.h"

#include <png.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

#include "tests/pdf_backend/fixtures/pdf_fixtures.h"

namespace tamrel::testing {

const PdfRendererApi& test_renderer_api() {
  static const PdfRendererApi api = [] {
    auto loaded = load_pdf_renderer_library(TAMREL_TEST_RENDERER_LIBRARY);
    if (!loaded) throw std::runtime_error(loaded.error());
    loaded->api.FPDF_InitLibrary();
    return loaded->api;
  }();
  return api;
}

const PdfRenderRuntime& test_render_runtime() {
  static const PdfRenderRuntime runtime{
      std::make_shared<PdfRenderBinding>(std::string(kPdfRenderBackendIdentity), &test_renderer_api())};
  return runtime;
}

const std::filesystem::path& renderer_fixtures() {
  static const std::filesystem::path directory = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "tamrel-renderer-fixtures.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no fixture folder");
    const std::string failure = pdf::testing::write_fixtures(pattern, pdf::testing::kSamplePdf);
    if (!failure.empty()) throw std::runtime_error(failure);
    return std::filesystem::path(pattern);
  }();
  return directory;
}

DecodedImage decode_png(std::string_view bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) return {};
  image.format = PNG_FORMAT_RGB;
  DecodedImage decoded;
  decoded.width = image.width;
  decoded.height = image.height;
  decoded.rgb.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, decoded.rgb.data(), 0, nullptr) == 0) return {};
  return decoded;
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace tamrel::testing
