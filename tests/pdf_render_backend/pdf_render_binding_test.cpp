#include "pdf_render_backend/pdf_render_binding.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "startup/pdf_render_registry.h"
#include "tests/logging/support/diagnostic_log_capture.h"
#include "tests/support/temporary_directory.h"

namespace tamrel {
namespace {

namespace fs = std::filesystem;

const fs::path kFixtures{TAMREL_TEST_RENDERER_FIXTURES};

TEST(PdfRenderBinding, CandidatesFollowTheLookupOrderWithoutAdjacentDuplicates) {
  testing::TemporaryDirectory folder;
  const fs::path dir = folder.path();
  struct Case {
    const char* name;
    PdfRendererLookup lookup;
    std::vector<fs::path> expected;
  };
  const std::vector<Case> cases = {
      {"nothing known", {}, {}},
      {"empty variable ignored", {.pdfium_path = "", .resources = {}, .root_dir = "", .program_dir = {}}, {}},
      {"a directory names the file in it",
       {.pdfium_path = dir.string(), .resources = {}, .root_dir = {}, .program_dir = {}},
       {dir / "libpdfium.so"}},
      {"a file is taken as it stands",
       {.pdfium_path = "/opt/x/custom.so", .resources = {}, .root_dir = {}, .program_dir = {}},
       {"/opt/x/custom.so"}},
      {"all four in order",
       {.pdfium_path = "/a/lib.so", .resources = fs::path("/res"), .root_dir = "/root", .program_dir = fs::path("/bin")},
       {"/a/lib.so", "/res/native/pdfium/libpdfium.so", "/root/build/ci/resources/native/pdfium/libpdfium.so",
        "/bin/libpdfium.so"}},
      {"adjacent equal paths tried once",
       {.pdfium_path = (dir / "native/pdfium/libpdfium.so").string(), .resources = dir, .root_dir = {},
        .program_dir = dir / "native" / "pdfium"},
       {dir / "native/pdfium/libpdfium.so"}},
  };
  for (const Case& c : cases) EXPECT_EQ(pdf_renderer_candidates(c.lookup), c.expected) << c.name;
}

TEST(PdfRenderBinding, ALibraryIsTakenOnlyWhenEveryEntryPointResolves) {
  auto good = load_pdf_renderer_library(TAMREL_TEST_RENDERER_LIBRARY);
  ASSERT_TRUE(good.has_value()) << good.error();
  EXPECT_EQ(good->api.tamrel_pdf_renderer_abi_version(), TAMREL_PDF_RENDERER_ABI_VERSION);

  auto missing = load_pdf_renderer_library((kFixtures / "libpdfium-missing-symbol.so").string());
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), "the library is missing a function: FPDFPathSegment_GetPoint");

  auto not_elf = load_pdf_renderer_library((kFixtures / "not-elf" / "libpdfium.so").string());
  ASSERT_FALSE(not_elf.has_value());
  EXPECT_NE(not_elf.error().find("libpdfium.so"), std::string::npos) << not_elf.error();
}

TEST(PdfRenderBinding, ARejectedCandidateIsLoggedAndTheProgramFolderBinds) {
  testing::DiagnosticLogCapture log;
  ::setenv("TAMREL_PDFIUM_PATH", (kFixtures / "libpdfium-missing-symbol.so").c_str(), 1);
  ::unsetenv("TAMREL_ROOT_DIR");
  testing::TemporaryDirectory missing_resources;
  auto runtime = bind_pdfium_runtime(missing_resources.path());
  ::unsetenv("TAMREL_PDFIUM_PATH");
  ASSERT_TRUE(runtime.has_value()) << runtime.error();
  ASSERT_TRUE(runtime->binding);
  EXPECT_EQ(runtime->binding->identity(), kPdfRenderBackendIdentity);
  EXPECT_EQ(kPdfRenderBackendIdentity.size(), 56u);

  const auto rejected = log.events("pdfium_runtime_candidate_rejected");
  ASSERT_EQ(rejected.size(), 1u);
  EXPECT_EQ(rejected[0].find("message")->as_string(),
            "attempt=1 detail=the library is missing a function: FPDFPathSegment_GetPoint");
  const auto bound = log.events("pdfium_runtime_bound");
  ASSERT_EQ(bound.size(), 1u);
  EXPECT_EQ(bound[0].find("message")->as_string(),
            "source=explicit_or_managed attempted_local=2 library_name=libpdfium.so");

  // One binding per process: a second bind fails, and nothing is replaced.
  auto again = bind_pdfium_runtime(std::nullopt);
  ASSERT_FALSE(again.has_value());
  EXPECT_NE(again.error().find("already bound"), std::string::npos);

  // The registry names the binding's identity.
  PdfRendererRegistry registry = pdf_renderer_registry_defaults();
  register_pdf_renderer(registry);
  EXPECT_EQ(registry.pdf_backend_identities(*runtime).renderer, kPdfRenderBackendIdentity);
  EXPECT_EQ(registry.pdf_backend_identities(PdfRenderRuntime{}).renderer, kNoPdfRendererIdentity);
  EXPECT_EQ(registry.pdf_backend_identities(PdfRenderRuntime{}).extraction, kNoPdfExtractionIdentity);
}

}  // namespace
}  // namespace tamrel
