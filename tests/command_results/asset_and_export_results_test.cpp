// Golden texts of the small command results: the managed asset (also as the optional result of
// `import_media`), the prepared-export launch and completion, the skipped-import entry, the list
// of embedding models and the narration result.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "ai/profiles/embedding_model_entry.h"
#include "asset_lifecycle/asset_dto.h"
#include "base/json/json.h"
#include "documents/prepared_export.h"
#include "documents/skipped_external_import.h"
#include "lessons/narration_result.h"

namespace tamrel {
namespace {

TEST(CommandResultEncoding, SmallResultsAreWrittenInMemberOrder) {
  constexpr std::uint64_t kMaxU64 = std::numeric_limits<std::uint64_t>::max();
  const AssetDto asset{"a", "f.png", "image/png", -1, -5};
  struct Case {
    const char* label;
    std::string written;
    std::string golden;
  };
  const Case cases[] = {
      {"asset", json::encode(asset),
       R"({"id":"a","originalFilename":"f.png","mimeType":"image/png","byteSize":-1,"createdAt":-5})"},
      {"imported asset", encode_import_media_result(asset),
       R"({"id":"a","originalFilename":"f.png","mimeType":"image/png","byteSize":-1,"createdAt":-5})"},
      {"no imported asset", encode_import_media_result(std::nullopt), "null"},
      {"escaped file name", json::encode(AssetDto{"b", "say \"hi\"\t\\.txt", "text/plain", 0, 0}),
       R"({"id":"b","originalFilename":"say \"hi\"\t\\.txt","mimeType":"text/plain","byteSize":0,"createdAt":0})"},
      {"launch", json::encode(PreparedExportLaunch{"x", true, "share_sheet", 1700000000000}),
       R"({"preparedExportId":"x","launched":true,"destinationKind":"share_sheet","launchedAt":1700000000000})"},
      {"completion", encode_publish_prepared_export_result(PreparedExportCompletion{"x", "Guide.pdf", "folder", -2}),
       R"({"preparedExportId":"x","displayName":"Guide.pdf","destinationKind":"folder","completedAt":-2})"},
      {"no completion", encode_publish_prepared_export_result(std::nullopt), "null"},
      {"skipped import", json::encode(std::vector<SkippedExternalImport>{{"a.exe", "Not a document."}}),
       R"([{"displayName":"a.exe","message":"Not a document."}])"},
      {"embedding models", encode_embedding_models({{"m1", "Model one"}, {"m2", "Model two"}}),
       R"([{"id":"m1","name":"Model one"},{"id":"m2","name":"Model two"}])"},
      {"no embedding models", encode_embedding_models({}), "[]"},
      {"narration without segments", json::encode(NarrationResult{}), R"({"segments":[],"made":0})"},
      {"narration", json::encode(NarrationResult{{{"a1", 12}, {"a2", -1}}, kMaxU64}),
       R"({"segments":[{"assetId":"a1","characters":12},{"assetId":"a2","characters":-1}],"made":18446744073709551615})"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.written, c.golden) << c.label;
  }
}

TEST(CommandResultEncoding, FileNameBytesThatAreNotUtf8StayValidJson) {
  const std::string written = json::encode(AssetDto{"a", "f\xFFo", "image/png", 1, 2});
  EXPECT_EQ(written,
            "{\"id\":\"a\",\"originalFilename\":\"f\xEF\xBF\xBDo\",\"mimeType\":\"image/png\",\"byteSize\":1,"
            "\"createdAt\":2}");
  EXPECT_TRUE(json::parse(written));
}

}  // namespace
}  // namespace tamrel
