// The engine entry: events, cancellation, per-input configuration, bytes and URI inputs with
// their policies, file URIs, provenance, the result record and the exception boundary.
#include <gtest/gtest.h>

#include "fake_plugins.h"
#include "morvane/engine/engine.h"
#include "morvane/engine/file_uri.h"
#include "test_support.h"

namespace morvane {
namespace {

using testing::CallLog;
using testing::FakeExtractor;

constexpr std::string_view kFakeType = "application/pdf";

class RecordingObserver final : public EngineObserver {
 public:
  void record(EngineEvent event) override {
    std::lock_guard lock(mutex_);
    events.push_back(std::move(event));
  }
  std::vector<std::string> lines() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& e : events) {
      out.push_back(e.name + "|" + (e.value ? std::to_string(static_cast<int>(*e.value)) : "-") +
                    "|" + e.message.value_or("-"));
    }
    return out;
  }
  std::vector<EngineEvent> events;

 private:
  std::mutex mutex_;
};

DocumentExtractorInput bytes_input(std::string content) {
  DocumentExtractorInput input;
  input.kind = ExtractorInputKind::Bytes;
  input.bytes = std::vector<std::uint8_t>(content.begin(), content.end());
  return input;
}

DocumentExtractorInput uri_input(std::string uri) {
  DocumentExtractorInput input;
  input.kind = ExtractorInputKind::Uri;
  input.uri = std::move(uri);
  return input;
}

ExtractionConfig local_files_allowed() {
  ExtractionConfig config;
  config.url.allow_local_file_inputs = true;
  config.url.allow_file_uris = true;
  return config;
}

class MorvaneEngine : public testing::WithRecordedEvents {
 protected:
  std::shared_ptr<RecordingObserver> observer_ = std::make_shared<RecordingObserver>();
  std::shared_ptr<const ExtractionEngine> engine_ = ExtractionEngine::create(nullptr, observer_);
  testing::TempFolder folder_;
  testing::GlobalRegistrations registrations_;
};

TEST_F(MorvaneEngine, ASetCancelFlagFailsBeforeAnyWork) {
  ExtractionConfig config;
  config.cancel_token = std::make_shared<CancellationFlag>();
  config.cancel_token->cancel();
  const auto result = engine_extract(*engine_, bytes_input("text"), config);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind(), ExtractionError::Kind::Cancelled);
  EXPECT_EQ(observer_->lines(), (std::vector<std::string>{"extract_start|0|-",
                                                          "extract_error|-|Extraction cancelled"}));
}

TEST_F(MorvaneEngine, ASuccessfulCallRecordsStartAndCompleteAndItsProvenance) {
  auto input = bytes_input("Title\n\nBody\n");
  const auto result = engine_extract(*engine_, std::move(input), ExtractionConfig{});
  ASSERT_TRUE(result);
  EXPECT_EQ(observer_->lines(),
            (std::vector<std::string>{"extract_start|0|-", "extract_complete|1|-"}));
  ASSERT_EQ(result->results.size(), 1U);
  EXPECT_TRUE(result->errors.empty());
  EXPECT_EQ(result->summary, (ExtractionSummary{1, 1, 0, 0, 0, 0}));
  EXPECT_TRUE(result->crawl_final_urls.empty());
  const auto& additional = result->results[0].metadata.additional;
  EXPECT_EQ(additional.at("source_kind"), tamrel::json::Value("bytes"));
  EXPECT_EQ(additional.at("source_uri"), tamrel::json::Value("<bytes>"));
  EXPECT_EQ(additional.at("final_uri"), tamrel::json::Value("<bytes>"));
  EXPECT_EQ(additional.at("source_index"), tamrel::json::Value::from_u64(0));
}

TEST_F(MorvaneEngine, InputsWithoutTheirPayloadAreValidationErrors) {
  DocumentExtractorInput no_bytes;
  no_bytes.kind = ExtractorInputKind::Bytes;
  const auto bytes = engine_extract(*engine_, no_bytes, ExtractionConfig{});
  ASSERT_FALSE(bytes);
  EXPECT_EQ(bytes.error().to_string(),
            "Validation error: extract input kind 'bytes' requires the 'bytes' field");
  DocumentExtractorInput no_uri;
  no_uri.kind = ExtractorInputKind::Uri;
  const auto uri = engine_extract(*engine_, no_uri, ExtractionConfig{});
  ASSERT_FALSE(uri);
  EXPECT_EQ(uri.error().message(), "extract input kind 'uri' requires the 'uri' field");
  EXPECT_EQ(observer_->lines().back(),
            "extract_error|-|Validation error: extract input kind 'uri' requires the 'uri' field");
}

TEST_F(MorvaneEngine, AnOverrideReplacesWholeSubRecordsAndTheExtractorsProvenanceIsReplaced) {
  std::optional<ExtractionConfig> seen;
  auto extractor = std::make_shared<FakeExtractor>(
      "capturing-extractor", std::vector<std::string>{std::string(kFakeType)}, 10);
  extractor->body = [&](auto, auto, const ExtractionConfig& config) -> Result<InternalDocument> {
    seen = config;
    InternalDocument document = testing::paragraph_document("x");
    document.metadata.additional.insert_or_assign("source_kind", tamrel::json::Value("mine"));
    document.metadata.additional.insert_or_assign("kept", tamrel::json::Value(true));
    return document;
  };
  registrations_.add(extractor);

  ExtractionConfig config;
  config.images = ImageExtractionConfig{};
  config.images->target_dpi = 150;
  config.images->include_data_base64 = true;
  config.use_cache = true;
  ExtractionConfigOverride override_config;
  override_config.images = ImageExtractionConfig{};
  override_config.images->extract_images = false;
  auto input = bytes_input("x");
  input.mime_type = std::string(kFakeType);
  input.source_name = "scan.pdf";
  input.config = override_config;
  const ExtractionConfig before = config;
  const auto result = engine_extract(*engine_, std::move(input), config);
  ASSERT_TRUE(result);
  ASSERT_TRUE(seen && seen->images);
  EXPECT_EQ(*seen->images, *override_config.images) << "replaced wholesale, not merged";
  EXPECT_TRUE(seen->use_cache) << "fields without an override keep the call's value";
  EXPECT_EQ(seen->source_name, "scan.pdf");
  EXPECT_EQ(config, before);
  const auto& additional = result->results[0].metadata.additional;
  EXPECT_EQ(additional.at("source_kind"), tamrel::json::Value("bytes"));
  EXPECT_EQ(additional.at("source_uri"), tamrel::json::Value("scan.pdf"));
  EXPECT_EQ(additional.at("kept"), tamrel::json::Value(true));
}

TEST_F(MorvaneEngine, TheMimeTypeOfBytesComesFromTheCallerTheNameTheMagicOrNothing) {
  struct Case {
    std::optional<std::string> mime_type;
    std::optional<std::string> source_name;
    std::string content;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"text/markdown", "a.txt", "%PDF-1.7", "text/markdown"},
      {std::nullopt, "notes.txt", "%PDF-1.7", "text/plain"},
      {std::nullopt, "noextension", "%PDF-1.7", "application/pdf"},
      {std::nullopt, "odd.unknownext", "plain", "application/octet-stream"},
      {std::nullopt, std::nullopt, "plain", "application/octet-stream"},
  };
  for (const auto& c : cases) {
    auto input = bytes_input(c.content);
    input.mime_type = c.mime_type;
    input.source_name = c.source_name;
    EXPECT_EQ(bytes_input_mime_type(input), c.expected);
  }
}

TEST_F(MorvaneEngine, UriInputsFollowTheirPolicies) {
  const auto file = folder_.write("doc.txt", "Hello\n");
  struct Case {
    std::string uri;
    bool allow_local;
    bool allow_file_uris;
    std::optional<std::string> error;  // nothing: extracted
  };
  const std::vector<Case> cases = {
      {"https://example.org/x", true, true,
       "Unsupported format: HTTP(S) URI extraction requires the 'url-ingestion' feature: "
       "https://example.org/x"},
      {"https://", true, true,
       "Unsupported format: HTTP(S) URI extraction requires the 'url-ingestion' feature: "
       "https://"},
      {"HTTP://example.org/x", true, true,
       "Unsupported format: unsupported URI scheme for extraction input: HTTP://example.org/x"},
      {"FILE://" + file.string(), true, true,
       "Unsupported format: unsupported URI scheme for extraction input: FILE://" + file.string()},
      {"C://x", true, true, "Unsupported format: unsupported URI scheme for extraction input: C://x"},
      {"file://" + file.string(), true, false,
       "Validation error: file:// URI inputs are disabled by configuration"},
      {file.string(), true, false, std::nullopt},
      {file.string(), false, true,
       "Validation error: local filesystem path inputs are disabled by configuration"},
      {"file://" + file.string(), false, true,
       "Validation error: file:// URI inputs are disabled by configuration"},
      {"file://" + file.string(), true, true, std::nullopt},
      {"file://LocalHost" + file.string(), true, true, std::nullopt},
  };
  for (const auto& c : cases) {
    ExtractionConfig config;
    config.url.allow_local_file_inputs = c.allow_local;
    config.url.allow_file_uris = c.allow_file_uris;
    const auto result = engine_extract(*engine_, uri_input(c.uri), config);
    if (c.error) {
      ASSERT_FALSE(result) << c.uri;
      EXPECT_EQ(result.error().to_string(), *c.error);
      continue;
    }
    ASSERT_TRUE(result) << c.uri << ": " << result.error().to_string();
    const auto& additional = result->results[0].metadata.additional;
    EXPECT_EQ(additional.at("source_kind"), tamrel::json::Value("uri"));
    EXPECT_EQ(additional.at("source_uri"), tamrel::json::Value(c.uri));
    EXPECT_EQ(additional.at("final_uri"), tamrel::json::Value(file.string()));
  }
}

TEST_F(MorvaneEngine, FileUrisBecomePathsByTheFileUrlRules) {
  struct Case {
    std::string uri;
    std::string outcome;  // the path, or the error's display text
  };
  const std::vector<Case> cases = {
      {"file:///tmp/a%20b/c.txt", "/tmp/a b/c.txt"},
      {"file://localhost/tmp/x", "/tmp/x"},
      {"file://LOCALHOST/tmp/x", "/tmp/x"},
      {"file:///tmp/./a/../b", "/tmp/b"},
      {"file:///tmp/%2e%2E/etc", "/etc"},
      {"file:///tmp/x?query#fragment", "/tmp/x"},
      {"file:///", "/"},
      {"file:///tmp/caf%C3%A9", "/tmp/caf\u00E9"},
      {"file://otherhost/x", "Unsupported format: unsupported non-local file URI host: otherhost"},
      {"file://OtherHost/x", "Unsupported format: unsupported non-local file URI host: otherhost"},
      {"file:///tmp/a%2Fb", "Unsupported format: unsupported file URI path: file:///tmp/a%2Fb"},
      {"file:///tmp/a%00b", "Unsupported format: unsupported file URI path: file:///tmp/a%00b"},
      {"http://example.org/x",
       "Unsupported format: unsupported URI scheme for local file extraction: http"},
      {"file://bad host/x",
       "Validation error: invalid file URI for extraction input: invalid domain character"},
      {"no scheme", "Validation error: invalid file URI for extraction input: relative URL "
                    "without a base"},
  };
  for (const auto& c : cases) {
    const auto path = file_uri_to_path(c.uri);
    EXPECT_EQ(path ? path->string() : path.error().to_string(), c.outcome) << c.uri;
  }
}

TEST_F(MorvaneEngine, ErrorItemsMapKindsToCodes) {
  const std::vector<std::pair<ExtractionError, std::uint32_t>> cases = {
      {ExtractionError::io(IoError::from_errno(ENOENT)), 1001},
      {ExtractionError::validation("v"), 1002},
      {ExtractionError::unsupported_format("u"), 1003},
      {ExtractionError::timeout(2, 1), 1004},
      {ExtractionError::cancelled(), 1005},
      {ExtractionError::security("s"), 1006},
      {ExtractionError::parsing("p"), 1099},
      {ExtractionError::other("o"), 1099},
  };
  for (const auto& [error, code] : cases) {
    const ExtractionErrorItem item = make_error_item(3, "src", error);
    EXPECT_EQ(item.code, code) << error.to_string();
    EXPECT_EQ(item.error_type, error.error_type());
    EXPECT_EQ(item.message, error.to_string());
    EXPECT_EQ(item.index, 3U);
  }
}

TEST_F(MorvaneEngine, AnExceptionInsideTheLibraryBecomesAnOtherError) {
  auto extractor = std::make_shared<FakeExtractor>(
      "throwing-extractor", std::vector<std::string>{std::string(kFakeType)}, 10);
  extractor->body = [](auto, auto, const auto&) -> Result<InternalDocument> {
    throw std::bad_alloc();
  };
  registrations_.add(extractor);
  auto input = bytes_input("x");
  input.mime_type = std::string(kFakeType);
  const auto result = engine_extract(*engine_, std::move(input), ExtractionConfig{});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind(), ExtractionError::Kind::Other);
  EXPECT_EQ(observer_->lines().back(), "extract_error|-|" + result.error().to_string());
}

TEST_F(MorvaneEngine, ATimeLimitOfZeroEndsAtTheFirstCheckAndSharesTheCallersFlag) {
  const auto file = folder_.write("doc.txt", "Hello\n");
  ExtractionConfig config = local_files_allowed();
  config.extraction_timeout_secs = 0;
  config.cancel_token = std::make_shared<CancellationFlag>();
  const auto result = engine_extract(*engine_, uri_input(file.string()), config);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind(), ExtractionError::Kind::Timeout);
  EXPECT_EQ(result.error().limit_ms(), 0U);
  EXPECT_TRUE(config.cancel_token->is_cancelled()) << "the flag is shared with the caller";
}

}  // namespace
}  // namespace morvane
