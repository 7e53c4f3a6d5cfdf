// Shared by the renderer suites: a runtime over the renderer library of this build (bound
// directly, not through the process-wide binding, so the binding's own tests stay first), the
// renderer fixtures written once per process, and PNG decoding.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "pdf_render_backend/pdf_render_binding.h"

namespace tamrel::testing {

const PdfRenderRuntime& test_render_runtime();
const PdfRendererApi& test_renderer_api();

// The fixture folder (letter3.pdf, notation.pdf, rotated.pdf, objects.pdf, huge_page.pdf, …).
const std::filesystem::path& renderer_fixtures();

struct DecodedImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgb;
};
DecodedImage decode_png(std::string_view bytes);
std::string read_file(const std::filesystem::path& path);

}  // namespace tamrel::testing
