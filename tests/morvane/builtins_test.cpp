// The 28 built-in extractors: identities, priorities and MIME lists, the bodies not built yet,
// their file operations, and registration into the process-wide registry.
#include <gtest/gtest.h>

#include <set>
#include <shared_mutex>

#include "morvane/core/io/file_bytes.h"
#include "morvane/plugins/builtin_extractors.h"
#include "morvane/plugins/registry/extractor_registry.h"
#include "test_support.h"

namespace morvane {
namespace {

std::vector<std::string> registered_names() {
  const auto shared = global_extractor_registry();
  std::shared_lock lock(shared->mutex);
  return list_extractor_names(shared->registry);
}

TEST(MorvaneBuiltins, IdentitiesPrioritiesAndMimeListsAreTheRegistrationTable) {
  const auto specs = builtin_extractor_specs();
  ASSERT_EQ(specs.size(), 28U);
  EXPECT_EQ(specs.front().name, "plain-text-extractor");
  EXPECT_EQ(specs.back().name, "html-extractor");

  std::set<std::string_view> mime_types;
  std::size_t declared = 0;
  std::map<std::int32_t, std::set<std::string_view>> by_priority;
  std::set<std::string_view> without_author;
  std::size_t naming_the_language = 0;
  for (const auto& spec : specs) {
    BuiltinExtractor extractor(spec);
    EXPECT_EQ(extractor.version(), "1.1.0");
    EXPECT_TRUE(extractor.initialize());
    EXPECT_TRUE(extractor.shutdown());
    EXPECT_TRUE(extractor.can_handle("anything.bin", "application/x-not-mine"));
    by_priority[extractor.priority()].insert(extractor.name());
    for (const auto mime_type : extractor.supported_mime_types()) mime_types.insert(mime_type);
    declared += extractor.supported_mime_types().size();
    if (extractor.author().empty()) {
      EXPECT_TRUE(extractor.description().empty()) << extractor.name();
      without_author.insert(extractor.name());
    } else {
      EXPECT_EQ(extractor.author(), "Morvane Team");
    }
    if (extractor.description().find(" C++ ") != std::string_view::npos) ++naming_the_language;
  }
  EXPECT_EQ(mime_types.size(), 86U);
  EXPECT_EQ(declared, 86U) << "no MIME type is claimed twice";
  EXPECT_EQ(by_priority[50].size(), 20U);
  EXPECT_EQ(by_priority[55], (std::set<std::string_view>{"opml-extractor"}));
  EXPECT_EQ(by_priority[60],
            (std::set<std::string_view>{"csv-extractor", "citation-extractor", "epub-extractor",
                                        "doc-extractor", "ppt-extractor", "odt-extractor",
                                        "odp-extractor"}));
  EXPECT_EQ(without_author,
            (std::set<std::string_view>{"structured-extractor", "excel-extractor",
                                        "pptx-extractor", "html-extractor"}));
  EXPECT_EQ(naming_the_language, 8U);

  const auto excel = std::find_if(specs.begin(), specs.end(),
                                  [](const auto& spec) { return spec.name == "excel-extractor"; });
  const std::vector<std::string_view> excel_types(excel->mime_types.begin(), excel->mime_types.end());
  EXPECT_EQ(excel_types[2], "application/vnd.ms-excel.addin.macroEnabled.12");
  EXPECT_EQ(excel_types[5], "application/vnd.ms-excel.addin.macroEnabled");
}

TEST(MorvaneBuiltins, EnsureRegistersAllAndTheBestExtractorFollowsTheTable) {
  ASSERT_TRUE(ensure_default_extractors());
  EXPECT_EQ(registered_names().size(), 28U);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"application/vnd.ms-excel", "excel-extractor"},
      {"text/tab-separated-values", "csv-extractor"},
      {"text/x-org", "orgmode-extractor"},
      {"text/prs.fallenstein.rst", "rst-extractor"},
      {"application/xml+opml", "opml-extractor"},
  };
  const auto shared = global_extractor_registry();
  std::shared_lock lock(shared->mutex);
  for (const auto& [mime_type, name] : cases) {
    const auto best = get_extractor(shared->registry, mime_type);
    ASSERT_TRUE(best) << mime_type;
    EXPECT_EQ(best->name(), name);
  }
  const auto pdf = get_extractor(shared->registry, "application/pdf");
  ASSERT_FALSE(pdf);
  EXPECT_EQ(pdf.error().kind(), ExtractionError::Kind::UnsupportedFormat);
}

TEST(MorvaneBuiltins, RemovingEveryExtractorMakesTheNextEnsureRegisterThemAgain) {
  ASSERT_TRUE(ensure_default_extractors());
  const auto shared = global_extractor_registry();
  {
    std::unique_lock lock(shared->mutex);
    for (const auto& name : list_extractor_names(shared->registry)) {
      ASSERT_TRUE(remove_extractor(shared->registry, name));
    }
  }
  ASSERT_TRUE(registered_names().empty());
  ASSERT_TRUE(ensure_default_extractors());
  EXPECT_EQ(registered_names().size(), 28U);
}

TEST(MorvaneBuiltins, BodiesNotBuiltYetRefuseWithTheMimeTypeAndFileReadsComeFirst) {
  const testing::TempFolder folder;
  const auto file = folder.write("sheet.xlsx", "PK not really");
  for (const auto& spec : builtin_extractor_specs()) {
    const BuiltinExtractor extractor(spec);
    const std::string mime_type(spec.mime_types.front());
    const auto missing = extractor.extract_file(folder.path() / "missing", mime_type, {});
    ASSERT_FALSE(missing) << spec.name;
    EXPECT_EQ(missing.error().kind(), ExtractionError::Kind::Io) << spec.name;
    if (spec.body != nullptr) continue;
    const auto refused = extractor.extract_file(file, mime_type, {});
    ASSERT_FALSE(refused) << spec.name;
    EXPECT_EQ(refused.error().to_string(), "Unsupported format: " + mime_type);
  }
}

TEST(MorvaneBuiltins, FilesOverTheArchiveLimitAreRefusedBeforeTheBodyRuns) {
  const testing::TempFolder folder;
  const auto file = folder.write("big.txt", std::string(2048, 'a'));
  ExtractionConfig config;
  config.security_limits = SecurityLimits{};
  config.security_limits->max_archive_size = 1024;
  const BuiltinExtractor plain(builtin_extractor_specs().front());
  const auto refused = plain.extract_file(file, "text/plain", config);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().to_string(),
            "Security violation: Content too large: 2048 bytes (max: 1024 bytes)");
}

}  // namespace
}  // namespace morvane
