#include "pdf_render_backend/pdf_render_binding.h"

#include <dlfcn.h>

#include <cstdlib>
#include <limits>
#include <system_error>

#include <fmt/format.h>

#include "logging/diagnostic_event.h"
#include "pdf_backend/single_line_excerpt.h"
#include "startup/pdf_render_registry.h"

namespace tamrel {
namespace {

std::optional<std::string> non_empty_environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

std::string dl_error_text(std::string_view fallback) {
  const char* text = dlerror();
  return text == nullptr ? std::string(fallback) : std::string(text);
}

// The process-wide binding: set once after a successful bind, never replaced or unloaded.
std::mutex g_binding_mutex;
const PdfRendererApi* g_bound_api = nullptr;

std::string library_file_name(const std::filesystem::path& candidate) {
  const std::string name = candidate.filename().string();
  return name.empty() ? std::string("pdfium") : name;
}

bool is_existing_regular_file(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

}  // namespace

std::vector<std::filesystem::path> pdf_renderer_candidates(const PdfRendererLookup& lookup) {
  std::vector<std::filesystem::path> candidates;
  const std::filesystem::path file_name{std::string(kPdfRendererLibraryName)};
  if (lookup.pdfium_path && !lookup.pdfium_path->empty()) {
    const std::filesystem::path named{*lookup.pdfium_path};
    std::error_code error;
    candidates.push_back(std::filesystem::is_directory(named, error) ? named / file_name : named);
  }
  if (lookup.resources) candidates.push_back(*lookup.resources / "native" / "pdfium" / file_name);
  if (lookup.root_dir && !lookup.root_dir->empty()) {
    candidates.push_back(std::filesystem::path{*lookup.root_dir} / "build" / "ci" / "resources" / "native" / "pdfium" /
                         file_name);
  }
  if (lookup.program_dir) candidates.push_back(*lookup.program_dir / file_name);
  std::vector<std::filesystem::path> unique;
  for (auto& candidate : candidates) {
    if (!unique.empty() && unique.back() == candidate) continue;
    unique.push_back(std::move(candidate));
  }
  return unique;
}

PdfRendererLookup process_pdf_renderer_lookup(const std::optional<std::filesystem::path>& resources) {
  PdfRendererLookup lookup;
  lookup.pdfium_path = non_empty_environment("TAMREL_PDFIUM_PATH");
  lookup.resources = resources;
  lookup.root_dir = non_empty_environment("TAMREL_ROOT_DIR");
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error && program.has_parent_path()) lookup.program_dir = program.parent_path();
  return lookup;
}

std::expected<LoadedPdfRenderer, std::string> load_pdf_renderer_library(const std::string& path_or_name) {
  dlerror();
  void* handle = dlopen(path_or_name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return std::unexpected(dl_error_text("the library could not be loaded"));
  LoadedPdfRenderer loaded{.handle = handle, .api = {}};
  std::string missing;
#define TAMREL_PDF_RENDERER_RESOLVE(name)                                                    \
  if (missing.empty()) {                                                                    \
    loaded.api.name = reinterpret_cast<decltype(loaded.api.name)>(dlsym(handle, #name));   \
    if (loaded.api.name == nullptr) missing = #name;                                        \
  }
  TAMREL_PDF_RENDERER_ENTRY_POINTS(TAMREL_PDF_RENDERER_RESOLVE)
#undef TAMREL_PDF_RENDERER_RESOLVE
  if (missing.empty() && loaded.api.tamrel_pdf_renderer_abi_version() != TAMREL_PDF_RENDERER_ABI_VERSION) {
    missing = "tamrel_pdf_renderer_abi_version (another calling contract)";
  }
  if (!missing.empty()) {
    dlclose(handle);
    return std::unexpected("the library is missing a function: " + missing);
  }
  return loaded;
}

std::expected<PdfRenderRuntime, std::string> bind_pdfium_runtime(
    const std::optional<std::filesystem::path>& resources) {
  std::lock_guard guard(g_binding_mutex);
  const auto already_bound = [] { return std::string("a PDF renderer is already bound in this process"); };
  std::uint32_t attempts = 0;
  std::string last_error = "no PDF renderer library was found";
  std::optional<LoadedPdfRenderer> taken;
  std::string bound_message;

  for (const std::filesystem::path& candidate : pdf_renderer_candidates(process_pdf_renderer_lookup(resources))) {
    if (!is_existing_regular_file(candidate)) continue;
    if (attempts < std::numeric_limits<std::uint32_t>::max()) ++attempts;
    auto loaded = g_bound_api != nullptr ? std::expected<LoadedPdfRenderer, std::string>(std::unexpected(already_bound()))
                                         : load_pdf_renderer_library(candidate.string());
    if (!loaded) {
      last_error = loaded.error();
      log_app_info("pdfium_runtime_candidate_rejected",
                   fmt::format("attempt={} detail={}", attempts, pdf::single_line_excerpt(last_error)));
      continue;
    }
    taken = std::move(*loaded);
    bound_message = fmt::format("source=explicit_or_managed attempted_local={} library_name={}", attempts,
                                library_file_name(candidate));
    break;
  }
  if (!taken) {
    if (g_bound_api != nullptr) return std::unexpected(already_bound());
    auto loaded = load_pdf_renderer_library(std::string(kPdfRendererLibraryName));
    if (!loaded) {
      last_error = loaded.error();
      return std::unexpected(
          "Could not load a compatible PDFium runtime. Run ./scripts/install-native-deps.sh --pdfium-only, install "
          "PDFium system-wide, or set TAMREL_PDFIUM_PATH to a compatible PDFium 7881 library. Last bind error: " +
          pdf::single_line_excerpt(last_error));
    }
    taken = std::move(*loaded);
    bound_message = fmt::format("source=system attempted_local={}", attempts);
  }
  // Never unloaded: the table lives as long as the process.
  auto* api = new PdfRendererApi(taken->api);
  api->FPDF_InitLibrary();
  g_bound_api = api;
  log_app_info("pdfium_runtime_bound", bound_message);
  return PdfRenderRuntime{std::make_shared<PdfRenderBinding>(std::string(kPdfRenderBackendIdentity), api)};
}

std::string pdf_renderer_identity(const PdfRenderRuntime& runtime) {
  return runtime.binding ? runtime.binding->identity() : std::string(kNoPdfRendererIdentity);
}

void register_pdf_renderer(PdfRendererRegistry& registry) {
  registry.bind_pdfium_runtime = [](const std::optional<std::filesystem::path>& resources) {
    return bind_pdfium_runtime(resources);
  };
  auto previous = registry.pdf_backend_identities;
  registry.pdf_backend_identities = [previous](const PdfRenderRuntime& runtime) {
    PdfBackendIdentities identities =
        previous ? previous(runtime)
                 : PdfBackendIdentities{std::string(kNoPdfExtractionIdentity), std::string(kNoPdfRendererIdentity)};
    identities.renderer = pdf_renderer_identity(runtime);
    return identities;
  };
}

}  // namespace tamrel

#if defined(__SANITIZE_ADDRESS__)
// The renderer stays loaded for the life of the process, and the font lookup it runs through
// fontconfig keeps a cache that is never released; the leak checker of sanitised builds would
// report it at every exit of a program that rendered a page. Weak, so a program that names
// suppressions of its own keeps them.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
extern "C" __attribute__((weak)) const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif
