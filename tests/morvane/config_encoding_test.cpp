// The configuration's JSON and MessagePack forms, byte for byte, and the MessagePack writer.
// msgpack-cxx decodes our positional output as an independent oracle.
#define MSGPACK_NO_BOOST
#include <gtest/gtest.h>
#include <msgpack.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "base/json/text_reader.h"
#include "morvane/core/config/config_defaults.h"
#include "morvane/core/config/config_encoding.h"
#include "morvane/core/msgpack/msgpack_writer.h"

namespace morvane {
namespace {

std::string hex(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (std::uint8_t b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

// Hex of a MessagePack string header and its text.
std::string hex_str(std::string_view text) {
  MessagePackWriter w;
  w.write_str(text);
  return hex(w.bytes());
}

template <class T>
std::string positional_hex(const T& value) {
  auto bytes = encode_config_msgpack(value, /*named=*/false);
  EXPECT_TRUE(bytes.has_value()) << (bytes ? "" : bytes.error());
  return bytes ? hex(*bytes) : std::string();
}

template <class T>
std::string named_hex(const T& value) {
  auto bytes = encode_config_msgpack(value, /*named=*/true);
  EXPECT_TRUE(bytes.has_value());
  return bytes ? hex(*bytes) : std::string();
}

template <class T>
std::string json_of(const T& value) {
  auto text = encode_config_json(value);
  EXPECT_TRUE(text.has_value()) << (text ? "" : text.error());
  return text ? *text : std::string();
}

// Number of elements (array) or entries (map) at the top of a positional encoding, as an
// independent decoder reads it; the whole buffer must be one value.
template <class T>
std::size_t oracle_count(const T& value) {
  auto bytes = encode_config_msgpack(value, /*named=*/false);
  if (!bytes) return SIZE_MAX;
  std::size_t offset = 0;
  msgpack::object_handle handle =
      msgpack::unpack(reinterpret_cast<const char*>(bytes->data()), bytes->size(), offset);
  EXPECT_EQ(offset, bytes->size());
  const msgpack::object& top = handle.get();
  if (top.type == msgpack::type::ARRAY) return top.via.array.size;
  if (top.type == msgpack::type::MAP) return top.via.map.size;
  return SIZE_MAX - 1;
}

TEST(MorvaneMsgpack, PrimitivesUseTheSmallestForm) {
  struct Case {
    std::string name;
    std::function<void(MessagePackWriter&)> write;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"nil", [](auto& w) { w.write_nil(); }, "c0"},
      {"true/false", [](auto& w) { w.write_bool(true), w.write_bool(false); }, "c3c2"},
      {"fixint 127", [](auto& w) { w.write_uint(127); }, "7f"},
      {"uint8 128", [](auto& w) { w.write_uint(128); }, "cc80"},
      {"uint8 200", [](auto& w) { w.write_uint(200); }, "ccc8"},
      {"uint16 256", [](auto& w) { w.write_uint(256); }, "cd0100"},
      {"uint16 600", [](auto& w) { w.write_uint(600); }, "cd0258"},
      {"uint16 65535", [](auto& w) { w.write_uint(65535); }, "cdffff"},
      {"uint32 65536", [](auto& w) { w.write_uint(65536); }, "ce00010000"},
      {"uint64", [](auto& w) { w.write_uint(4294967296ULL); }, "cf0000000100000000"},
      {"negative fixint -1", [](auto& w) { w.write_int(-1); }, "ff"},
      {"negative fixint -32", [](auto& w) { w.write_int(-32); }, "e0"},
      {"int8 -33", [](auto& w) { w.write_int(-33); }, "d0df"},
      {"int16 -129", [](auto& w) { w.write_int(-129); }, "d1ff7f"},
      {"int32 -32769", [](auto& w) { w.write_int(-32769); }, "d2ffff7fff"},
      {"int64 min", [](auto& w) { w.write_int(std::numeric_limits<std::int64_t>::min()); },
       "d38000000000000000"},
      {"signed positive is unsigned", [](auto& w) { w.write_int(300); }, "cd012c"},
      {"f32 1.5", [](auto& w) { w.write_f32(1.5F); }, "ca3fc00000"},
      {"f64 1.5", [](auto& w) { w.write_f64(1.5); }, "cb3ff8000000000000"},
      {"fixstr", [](auto& w) { w.write_str("*"); }, "a12a"},
      {"fixarray 15 / array16 16", [](auto& w) { w.write_array_header(15), w.write_array_header(16); },
       "9fdc0010"},
      {"array32", [](auto& w) { w.write_array_header(65536); }, "dd00010000"},
      {"fixmap 15 / map16 16", [](auto& w) { w.write_map_header(15), w.write_map_header(16); },
       "8fde0010"},
      {"map32", [](auto& w) { w.write_map_header(70000); }, "df00011170"},
  };
  for (const auto& c : cases) {
    MessagePackWriter w(false, 1);  // tiny start: every case grows the buffer
    c.write(w);
    EXPECT_EQ(hex(w.bytes()), c.bytes) << c.name;
    EXPECT_TRUE(w.ok());
  }
}

TEST(MorvaneMsgpack, StringHeadersAtEveryWidth) {
  struct Case {
    std::size_t length;
    std::string header;
  };
  for (const Case& c : {Case{31, "bf"}, Case{32, "d920"}, Case{255, "d9ff"}, Case{256, "da0100"},
                        Case{65536, "db00010000"}}) {
    MessagePackWriter w;
    w.write_str(std::string(c.length, 'x'));
    EXPECT_EQ(hex(w.bytes()).substr(0, c.header.size()), c.header) << c.length;
    EXPECT_EQ(w.size(), c.header.size() / 2 + c.length);
  }
}

TEST(MorvaneConfigDefaults, DefaultRecordAndItsPositionalBytes) {
  const ExtractionConfig config = default_extraction_config();
  EXPECT_EQ(positional_hex(config),
            "dc0022c3c3c0c291a46175746fc2c0c0c0c0c0c0c0c0c0cd0258c0a7756e6966696564c0ce0320000"
            "0a5706c61696ec3c2a4626f7468c2c2c0c0c0c0c0c096a46175746fc064cd03e8c3c303");
  EXPECT_EQ(oracle_count(config), 34U);
  EXPECT_EQ(default_html_conversion_options(), HtmlConversionOptions{});
}

TEST(MorvaneSecurityLimits, EncodingsAndEffectiveLimits) {
  SecurityLimits limits;
  EXPECT_EQ(oracle_count(limits), 10U);
  EXPECT_EQ(json_of(limits),
            R"({"max_archive_size":524288000,"max_compression_ratio":100,"max_files_in_archive":10000,)"
            R"("max_nesting_depth":1024,"max_entity_length":1048576,"max_content_size":104857600,)"
            R"("max_iterations":10000000,"max_xml_depth":1024,"max_table_cells":100000,"max_pages":null})");
  EXPECT_EQ(positional_hex(limits),
            "9ace1f400000" "64" "cd2710" "cd0400" "ce00100000" "ce06400000" "ce00989680" "cd0400"
            "ce000186a0" "c0");
  limits.max_pages = 100;
  EXPECT_TRUE(named_hex(limits).ends_with(hex_str("max_pages") + "64"));

  ExtractionConfig config = default_extraction_config();
  EXPECT_EQ(effective_security_limits(config), SecurityLimits{});
  config.security_limits = SecurityLimits{.max_pages = 5};
  EXPECT_EQ(effective_security_limits(config).max_pages, 5U);
}

TEST(MorvaneConfigEncoding, TopLevelMembersAndOmittedFields) {
  const ExtractionConfig defaults = default_extraction_config();
  const std::string json = json_of(defaults);
  EXPECT_TRUE(json.starts_with(R"({"use_cache":true,"enable_quality_processing":true,"ocr":null,)"
                               R"("force_ocr":false,"ocr_strategy":{"mode":"auto"},"disable_ocr":false,)"));
  EXPECT_TRUE(json.ends_with(
      R"("url":{"mode":"auto","document_url_pattern":null,"max_document_urls_per_result":100,)"
      R"("max_total_urls":1000,"allow_local_file_inputs":true,"allow_file_uris":true},)"
      R"("max_archive_depth":3})"));
  EXPECT_EQ(json.find("qr_codes"), std::string::npos);
  EXPECT_EQ(json.find(' '), std::string::npos);
  auto parsed = tamrel::json::parse(json);
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->as_object().size(), 34U);

  ExtractionConfig with_qr = defaults;
  with_qr.qr_codes = false;
  EXPECT_TRUE(json_of(with_qr).ends_with(R"("max_archive_depth":3,"qr_codes":false})"));
  EXPECT_EQ(oracle_count(with_qr), 35U);
  EXPECT_TRUE(positional_hex(with_qr).ends_with("03c2"));

  ExtractionConfig pages = defaults;
  pages.force_ocr_pages = std::vector<std::uint32_t>{};
  EXPECT_NE(json_of(pages).find(R"("ocr_strategy":{"mode":"auto"},"force_ocr_pages":[],"disable_ocr")"),
            std::string::npos);
  EXPECT_NE(positional_hex(pages).find("91a46175746f90c2"), std::string::npos);

  ExtractionConfig custom = defaults;
  custom.output_format = OutputFormat::from_name("xyz");
  custom.result_format = ResultFormat::ElementBased;
  custom.jupyter_cell_rendering = JupyterCellRendering::Source;
  const std::string custom_json = json_of(custom);
  EXPECT_NE(custom_json.find(R"("result_format":"element_based")"), std::string::npos);
  EXPECT_NE(custom_json.find(R"("output_format":"xyz")"), std::string::npos);
  EXPECT_NE(custom_json.find(R"("jupyter_cell_rendering":"source")"), std::string::npos);

  ExtractionConfig all = defaults;
  all.structured_extraction = StructuredExtractionConfig{.llm = {.model = "m"}};
  all.ner = NerConfig{};
  all.redaction = RedactionConfig{};
  all.summarization = SummarizationConfig{};
  all.translation = TranslationConfig{};
  all.page_classification = PageClassificationConfig{};
  all.chunk_classification = ChunkClassificationConfig{};
  all.captioning = CaptioningConfig{};
  all.qr_codes = true;
  all.force_ocr_pages = std::vector<std::uint32_t>{1, 2};
  EXPECT_EQ(oracle_count(all), 44U);
  EXPECT_EQ(named_hex(all).substr(0, 6), "de002c");
}

TEST(MorvaneConfigEncoding, TaggedValuesAndCategories) {
  struct Case {
    std::string name;
    std::string json;
    std::string positional;
    std::string named;
  };
  ChunkSizing sizing;
  RedactionConfig redaction;
  redaction.categories = {PiiCategory{.kind = PiiCategory::Kind::Email},
                          PiiCategory{.kind = PiiCategory::Kind::Custom, .custom_label = "employee_id"}};
  const std::string custom_map = "81" + hex_str("custom") + hex_str("employee_id");
  const std::vector<Case> cases = {
      {"sizing", json_of(sizing), positional_hex(sizing), named_hex(sizing)},
      {"jpeg", json_of(ImageOutputFormat{.type = ImageOutputFormat::Type::Jpeg, .quality = 85}),
       positional_hex(ImageOutputFormat{.type = ImageOutputFormat::Type::Jpeg, .quality = 85}),
       named_hex(ImageOutputFormat{.type = ImageOutputFormat::Type::Jpeg, .quality = 85})},
      {"png", json_of(ImageOutputFormat{.type = ImageOutputFormat::Type::Png}),
       positional_hex(ImageOutputFormat{.type = ImageOutputFormat::Type::Png}),
       named_hex(ImageOutputFormat{.type = ImageOutputFormat::Type::Png})},
      {"categories", json_of(*std::next(redaction.categories.begin())),
       positional_hex(*std::next(redaction.categories.begin())),
       named_hex(*std::next(redaction.categories.begin()))},
      {"vertex_adc", json_of(CredentialProviderConfig{.kind = CredentialProviderConfig::VertexAdc{}}),
       positional_hex(CredentialProviderConfig{.kind = CredentialProviderConfig::VertexAdc{}}),
       named_hex(CredentialProviderConfig{.kind = CredentialProviderConfig::VertexAdc{}})},
      {"scanned", json_of(OcrStrategy{.mode = OcrStrategy::ScannedPages{.min_confidence = 0.8}}),
       positional_hex(OcrStrategy{.mode = OcrStrategy::ScannedPages{.min_confidence = 0.8}}), ""},
      {"on_low_quality", json_of(VlmFallback{.mode = VlmFallback::OnLowQuality{1.0}}), "", ""},
  };
  const std::vector<Case> expected = {
      {"sizing", R"({"type":"characters"})", "91aa63686172616374657273",
       "81a474797065aa63686172616374657273"},
      {"jpeg", R"({"type":"jpeg","quality":85})", "92a46a70656755",
       "82a474797065a46a706567a77175616c69747955"},
      {"png", R"({"type":"png"})", "91a3706e67", "81a474797065a3706e67"},
      {"categories", R"({"custom":"employee_id"})", custom_map, custom_map},
      {"vertex_adc", R"({"type":"vertex_adc"})", "91aa7665727465785f616463",
       "81a474797065aa7665727465785f616463"},
      {"scanned", R"({"mode":"scanned_pages","min_confidence":0.8})",
       "92ad7363616e6e65645f7061676573cb3fe999999999999a", ""},
      {"on_low_quality", R"({"mode":"on_low_quality","quality_threshold":1.0})", "", ""},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(cases[i].json, expected[i].json) << cases[i].name;
    EXPECT_EQ(cases[i].positional, expected[i].positional) << cases[i].name;
    EXPECT_EQ(cases[i].named, expected[i].named) << cases[i].name;
  }
  // Built-ins first, then custom labels: the set's order is the written order.
  EXPECT_EQ(json_of(redaction),
            R"({"categories":["email",{"custom":"employee_id"}],"strategy":"mask",)"
            R"("preserve_offsets":false,"custom_terms":[],"custom_patterns":[]})");
  EXPECT_EQ(positional_hex(redaction).substr(0, 2), "95");
}

TEST(MorvaneConfigEncoding, LlmConfigNumbersAndFreeJson) {
  LlmConfig only_model{.model = "m"};
  EXPECT_EQ(json_of(only_model), R"({"model":"m"})");
  EXPECT_EQ(positional_hex(only_model), "91a16d");

  LlmConfig llm{.model = "m"};
  llm.seed = -33;
  llm.max_retries = 300;
  llm.temperature = std::nan("");
  auto body = tamrel::json::parse(R"({"b":1,"a":-1,"c":1.5,"d":null})");
  ASSERT_TRUE(body.has_value());
  llm.extra_body = *body;
  EXPECT_EQ(json_of(llm),
            R"({"model":"m","max_retries":300,"temperature":null,"seed":-33,)"
            R"("extra_body":{"b":1,"a":-1,"c":1.5,"d":null}})");
  EXPECT_EQ(positional_hex(llm),
            "95a16d" "cd012c" "cb7ff8000000000000" "d0df"
            "84a162" "01" "a161" "ff" "a163" "cb3ff8000000000000" "a164" "c0");

  LlmConfig small_seed{.model = "m"};
  small_seed.seed = 5;
  EXPECT_EQ(positional_hex(small_seed), "92a16d05");

  BedrockConfig empty_bedrock;
  EXPECT_EQ(json_of(empty_bedrock), "{}");
  EXPECT_EQ(positional_hex(empty_bedrock), "90");
  EXPECT_EQ(named_hex(empty_bedrock), "80");

  LlmProviderConfig provider{.name = "n", .base_url = "u"};
  EXPECT_EQ(json_of(provider), R"({"name":"n","base_url":"u","model_prefixes":[]})");
}

TEST(MorvaneConfigEncoding, OcrAndTesseractMemberCounts) {
  OcrConfig ocr{.enabled = true, .backend = "tesseract", .language = {"eng"}};
  EXPECT_EQ(json_of(ocr),
            R"({"enabled":true,"backend":"tesseract","language":["eng"],"tesseract_config":null,)"
            R"("output_format":null,"auto_rotate":false,"vlm_fallback":{"mode":"disabled"}})");
  EXPECT_EQ(oracle_count(ocr), 7U);
  EXPECT_NE(positional_hex(ocr).find("c0c0c291a8"), std::string::npos);  // two nils, then the tail
  OcrConfig with_prompt = ocr;
  with_prompt.vlm_prompt = "p";
  EXPECT_EQ(oracle_count(with_prompt), 8U);
  EXPECT_TRUE(json_of(with_prompt).ends_with(R"("vlm_prompt":"p"})"));
  OcrConfig with_elements = ocr;
  with_elements.element_config = OcrElementConfig{.min_level = OcrElementConfig::MinLevel::Block,
                                                  .min_confidence = std::nan("")};
  EXPECT_NE(json_of(with_elements)
                .find(R"("output_format":null,"element_config":{"include_elements":false,)"
                      R"("min_level":"block","min_confidence":null,"build_hierarchy":false})"),
            std::string::npos);
  EXPECT_NE(positional_hex(*with_elements.element_config).find("cb7ff8"), std::string::npos);

  TesseractConfig tesseract;
  EXPECT_EQ(oracle_count(tesseract), 20U);
  EXPECT_NE(json_of(tesseract).find(R"("min_confidence":0.0,"enable_table_detection")"),
            std::string::npos);
  tesseract.preprocessing = ImagePreprocessingConfig{};
  EXPECT_EQ(oracle_count(tesseract), 21U);

  OcrPipelineStage stage{.backend = "b", .priority = 1};
  EXPECT_EQ(json_of(stage), R"({"backend":"b","priority":1})");
  EXPECT_EQ(positional_hex(stage), "92a16201");
  OcrPipelineConfig pipeline;
  EXPECT_TRUE(json_of(pipeline).starts_with(R"({"stages":[],"quality_thresholds":{)"));
  EXPECT_EQ(oracle_count(pipeline.quality_thresholds), 23U);
}

TEST(MorvaneConfigEncoding, HtmlAndChunkingRecords) {
  const HtmlConversionOptions html = default_html_conversion_options();
  EXPECT_EQ(oracle_count(html), 43U);
  const std::string json = json_of(html);
  EXPECT_NE(json.find(R"("bullets":"-*+","strong_em_symbol":"*")"), std::string::npos);
  EXPECT_NE(json.find(R"("preprocessing":{"enabled":true,"preset":"standard","remove_navigation":true,"remove_forms":true})"),
            std::string::npos);
  EXPECT_NE(json.find(R"("infer_dimensions":true,"max_depth":null,"exclude_selectors":[])"),
            std::string::npos);
  // strong_em_symbol "*" is 0xA1 0x2A; the 41st element (max_depth) is nil, before an empty
  // array and "auto".
  const std::string bytes = positional_hex(html);
  EXPECT_NE(bytes.find("a12a"), std::string::npos);
  EXPECT_TRUE(bytes.ends_with("c3c090a46175746f"));
  HtmlConversionOptions wide = html;
  wide.strong_em_symbol = U'\u2605';
  wide.heading_style = HtmlConversionOptions::HeadingStyle::AtxClosed;
  EXPECT_NE(positional_hex(wide).find("a3e29885"), std::string::npos);
  EXPECT_TRUE(json_of(wide).starts_with(R"({"heading_style":"atxclosed")"));

  HtmlOutputConfig styled;
  EXPECT_EQ(json_of(styled),
            R"({"css":null,"css_file":null,"theme":"default","class_prefix":"","embed_css":false})");
  EXPECT_EQ(positional_hex(styled), "95c0c0a764656661756c74a0c2");

  ChunkingConfig chunking;
  EXPECT_EQ(json_of(chunking),
            R"({"max_chars":0,"max_overlap":0,"trim":false,"chunker_type":"text",)"
            R"("sizing":{"type":"characters"},"prepend_heading_context":false,)"
            R"("table_chunking":"split","breadcrumb_target":"content"})");
  EXPECT_EQ(oracle_count(chunking), 8U);
  chunking.topic_threshold = 0.1F;
  EXPECT_NE(json_of(chunking).find(R"("prepend_heading_context":false,"topic_threshold":0.1,)"),
            std::string::npos);
  EXPECT_NE(positional_hex(chunking).find("c2ca3dcccccda573706c6974"), std::string::npos);
  chunking.topic_threshold = 2.0F;
  EXPECT_NE(json_of(chunking).find(R"("topic_threshold":2.0,)"), std::string::npos);
  chunking.topic_threshold = std::numeric_limits<float>::quiet_NaN();
  EXPECT_NE(json_of(chunking).find(R"("topic_threshold":null,)"), std::string::npos);

  LocalModelSource custom{.kind = LocalModelSource::Custom{.model_id = "x"}};
  EXPECT_EQ(named_hex(custom), "82a474797065a6637573746f6da86d6f64656c5f6964a178");
}

TEST(MorvaneConfigEncoding, UrlImagesAndPostProcessor) {
  EXPECT_EQ(oracle_count(default_url_config()), 6U);
  ImageExtractionConfig images;
  EXPECT_EQ(oracle_count(images), 15U);
  EXPECT_NE(json_of(images).find(R"("max_dpi":600,"max_images_per_page":null,"classify")"),
            std::string::npos);
  EXPECT_NE(positional_hex(images).find("cd0258c0"), std::string::npos);
  PostProcessorConfig post;
  EXPECT_EQ(positional_hex(post), "93c2c0c0");
  post.enabled_processors = std::vector<std::string>{};
  EXPECT_EQ(json_of(post), R"({"enabled":false,"enabled_processors":[],"disabled_processors":null})");
}

TEST(MorvaneConfigEncoding, StringEscapes) {
  TokenReductionConfig token{.mode = std::string("q\"b\\/\b\f\n\r\t\x01\x1f\xc3\xa9", 14)};
  EXPECT_EQ(json_of(token),
            "{\"mode\":\"q\\\"b\\\\/\\b\\f\\n\\r\\t\\u0001\\u001f\xc3\xa9\","
            "\"preserve_important_words\":false}");
}

TEST(MorvaneConfigEncoding, PathsThatAreNotUtf8FailEveryForm) {
  const std::filesystem::path bad(std::string("/tmp/\xff\xfe"));
  ExtractionConfig tessdata = default_extraction_config();
  tessdata.ocr = OcrConfig{.tessdata_path = bad};
  ExtractionConfig css = default_extraction_config();
  css.html_output = HtmlOutputConfig{.css_file = bad};
  ExtractionConfig cache_dir = default_extraction_config();
  cache_dir.chunking = ChunkingConfig{
      .embedding = DenseEmbeddingConfig{.model = {DenseModelSource::Preset{"p"}}, .cache_dir = bad}};
  for (const ExtractionConfig* config : {&tessdata, &css, &cache_dir}) {
    auto json = encode_config_json(*config);
    ASSERT_FALSE(json.has_value());
    EXPECT_EQ(json.error(), "path contains invalid UTF-8 characters");
    for (bool named : {false, true}) {
      auto packed = encode_config_msgpack(*config, named);
      ASSERT_FALSE(packed.has_value());
      EXPECT_EQ(packed.error(), "path contains invalid UTF-8 characters");
    }
  }
  tessdata.ocr->tessdata_path = std::filesystem::path("/usr/share/tessdata");
  EXPECT_TRUE(encode_config_json(tessdata).has_value());
}

TEST(MorvaneConfigEncoding, EqualConfigurationsGiveEqualBytesWhateverTheInsertionOrder) {
  auto build = [](bool reversed) {
    ExtractionConfig config = default_extraction_config();
    LlmConfig llm{.model = "m"};
    std::vector<std::pair<std::string, std::string>> headers = {{"b", "2"}, {"a", "1"}, {"c", "3"}};
    if (reversed) std::reverse(headers.begin(), headers.end());
    llm.headers.emplace();
    for (const auto& [k, v] : headers) llm.headers->emplace(k, v);
    llm.budget = LlmBudgetConfig{.model_limits = std::map<std::string, double>{}};
    if (reversed) llm.budget->model_limits->emplace("y", 2.0);
    llm.budget->model_limits->emplace("x", 1.0);
    llm.budget->model_limits->emplace("y", 2.0);
    RedactionConfig redaction;
    std::vector<PiiCategory> categories = {
        {.kind = PiiCategory::Kind::Custom, .custom_label = "zz"},
        {.kind = PiiCategory::Kind::Phone},
        {.kind = PiiCategory::Kind::Custom, .custom_label = "aa"},
        {.kind = PiiCategory::Kind::Email}};
    if (reversed) std::reverse(categories.begin(), categories.end());
    for (const auto& c : categories) redaction.categories.insert(c);
    config.redaction = redaction;
    config.summarization = SummarizationConfig{.llm = llm};
    return config;
  };
  EXPECT_EQ(positional_hex(build(false)), positional_hex(build(true)));
  EXPECT_EQ(json_of(build(false)), json_of(build(true)));
  EXPECT_NE(json_of(build(false)).find(R"("headers":{"a":"1","b":"2","c":"3"})"),
            std::string::npos);
  EXPECT_NE(json_of(build(false))
                .find(R"("categories":["email","phone",{"custom":"aa"},{"custom":"zz"}])"),
            std::string::npos);
}

TEST(MorvaneConfigEncoding, NodeContentFieldWriters) {
  MessagePackWriter named(true);
  write_heading_level_field(named, std::nullopt);
  write_level_field(named, 2);
  EXPECT_EQ(hex(named.bytes()), hex_str("heading_level") + "c0" + hex_str("level") + "02");
  MessagePackWriter positional(false);
  write_heading_level_field(positional, 3);
  write_level_field(positional, 1);
  EXPECT_EQ(hex(positional.bytes()), "0301");
}

}  // namespace
}  // namespace morvane
