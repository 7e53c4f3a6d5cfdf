#include "morvane/core/config/config_encoding.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <map>
#include <new>
#include <set>
#include <string_view>
#include <variant>
#include <vector>

#include "base/json/value.h"
#include "base/json/writer.h"
#include "base/utf8.h"

namespace morvane {
namespace config_codec {

using namespace std::string_view_literals;

// Where the values of one encoding go. Records are objects in JSON, maps in named MessagePack
// and arrays in positional MessagePack; free maps (headers, JSON objects, custom categories) are
// objects or maps in every form.
class Sink {
 public:
  virtual ~Sink() = default;
  virtual void begin_record(std::size_t count) = 0;
  virtual void field_key(std::string_view key) = 0;
  virtual void end_record() = 0;
  virtual void begin_map(std::size_t count) = 0;
  virtual void map_key(std::string_view key) = 0;
  virtual void end_map() = 0;
  virtual void begin_array(std::size_t count) = 0;
  virtual void end_array() = 0;
  virtual void null() = 0;
  virtual void boolean(bool value) = 0;
  virtual void u64(std::uint64_t value) = 0;
  virtual void i64(std::int64_t value) = 0;
  virtual void f64(double value) = 0;
  virtual void f32(float value) = 0;
  virtual void str(std::string_view text) = 0;
  virtual void json(const tamrel::json::Value& value) = 0;

  void fail(std::string_view message) {
    if (!error) error = std::string(message);
  }
  std::optional<std::string> error;
};

class JsonSink final : public Sink {
 public:
  JsonSink() { out.reserve(128); }

  void begin_record(std::size_t) override { open('{', true); }
  void field_key(std::string_view key) override { write_key(key); }
  void end_record() override { close('}'); }
  void begin_map(std::size_t) override { open('{', true); }
  void map_key(std::string_view key) override { write_key(key); }
  void end_map() override { close('}'); }
  void begin_array(std::size_t) override { open('[', false); }
  void end_array() override { close(']'); }
  void null() override {
    before_value();
    out += "null";
  }
  void boolean(bool value) override {
    before_value();
    out += value ? "true" : "false";
  }
  void u64(std::uint64_t value) override {
    before_value();
    append_integer(value);
  }
  void i64(std::int64_t value) override {
    before_value();
    append_integer(value);
  }
  void f64(double value) override {
    before_value();
    tamrel::json::append_number_f64(out, value);
  }
  // The shortest digits that read back as the same float (not as the same double), laid out
  // like the 64-bit floats: "0.1", "1.0", "1e16"; null when not finite.
  void f32(float value) override {
    before_value();
    tamrel::json::append_number_f32(out, value);
  }
  void str(std::string_view text) override {
    before_value();
    tamrel::json::append_string(out, text);
  }
  void json(const tamrel::json::Value& value) override {
    before_value();
    tamrel::json::append_value(out, value);
  }

  std::string out;

 private:
  struct Level {
    bool object;
    bool first;
  };

  template <class I>
  void append_integer(I value) {
    char text[24];
    const auto done = std::to_chars(std::begin(text), std::end(text), value);
    out.append(text, done.ptr);
  }
  // Array elements are separated here; object members by write_key.
  void before_value() {
    if (levels_.empty() || levels_.back().object) return;
    if (!levels_.back().first) out += ',';
    levels_.back().first = false;
  }
  void write_key(std::string_view key) {
    if (!levels_.back().first) out += ',';
    levels_.back().first = false;
    tamrel::json::append_string(out, key);
    out += ':';
  }
  void open(char bracket, bool object) {
    before_value();
    out += bracket;
    levels_.push_back({object, true});
  }
  void close(char bracket) {
    out += bracket;
    levels_.pop_back();
  }

  std::vector<Level> levels_;
};

class MessagePackSink final : public Sink {
 public:
  explicit MessagePackSink(MessagePackWriter& out) : out_(out) {}

  void begin_record(std::size_t count) override {
    out_.named() ? out_.write_map_header(count) : out_.write_array_header(count);
  }
  void field_key(std::string_view key) override {
    if (out_.named()) out_.write_str(key);
  }
  void end_record() override {}
  void begin_map(std::size_t count) override { out_.write_map_header(count); }
  void map_key(std::string_view key) override { out_.write_str(key); }
  void end_map() override {}
  void begin_array(std::size_t count) override { out_.write_array_header(count); }
  void end_array() override {}
  void null() override { out_.write_nil(); }
  void boolean(bool value) override { out_.write_bool(value); }
  void u64(std::uint64_t value) override { out_.write_uint(value); }
  void i64(std::int64_t value) override { out_.write_int(value); }
  void f64(double value) override { out_.write_f64(value); }
  void f32(float value) override { out_.write_f32(value); }
  void str(std::string_view text) override { out_.write_str(text); }
  // Null as nil, integers in their smallest unsigned or signed form, other numbers as float 64,
  // arrays as arrays and objects as maps keeping their member order.
  void json(const tamrel::json::Value& value) override {
    using Kind = tamrel::json::Value::Kind;
    switch (value.kind()) {
      case Kind::Null: out_.write_nil(); break;
      case Kind::Bool: out_.write_bool(value.as_bool()); break;
      case Kind::Unsigned: out_.write_uint(value.as_u64()); break;
      case Kind::Signed: out_.write_int(value.as_i64()); break;
      case Kind::Float: out_.write_f64(value.as_f64()); break;
      case Kind::String: out_.write_str(value.as_string()); break;
      case Kind::Array:
        out_.write_array_header(value.as_array().size());
        for (const auto& item : value.as_array()) json(item);
        break;
      case Kind::Object:
        out_.write_map_header(value.as_object().size());
        for (const auto& [key, member] : value.as_object()) {
          out_.write_str(key);
          json(member);
        }
        break;
    }
  }

 private:
  MessagePackWriter& out_;
};

// The field declaration of one record, run twice: once without a sink to count the fields that
// will be written (the MessagePack header comes first), once to write them.
class Fields;

// Value writers, all declared before the templates that call them.
void write_value(Sink& s, bool v);
void write_value(Sink& s, std::uint8_t v);
void write_value(Sink& s, std::uint32_t v);
void write_value(Sink& s, std::uint64_t v);
void write_value(Sink& s, std::int32_t v);
void write_value(Sink& s, std::int64_t v);
void write_value(Sink& s, double v);
void write_value(Sink& s, float v);
void write_value(Sink& s, char32_t v);
void write_value(Sink& s, std::string_view v);
void write_value(Sink& s, const std::string& v);
void write_value(Sink& s, const std::filesystem::path& v);
void write_value(Sink& s, const tamrel::json::Value& v);
void write_value(Sink& s, const std::map<std::string, std::string>& v);
void write_value(Sink& s, const std::map<std::string, double>& v);
void write_value(Sink& s, JupyterCellRendering v);
void write_value(Sink& s, ResultFormat v);
void write_value(Sink& s, UrlConfig::Mode v);
void write_value(Sink& s, OcrElementConfig::MinLevel v);
void write_value(Sink& s, HtmlPreprocessingConfig::Preset v);
void write_value(Sink& s, HtmlConversionOptions::HeadingStyle v);
void write_value(Sink& s, HtmlConversionOptions::ListIndentType v);
void write_value(Sink& s, HtmlConversionOptions::HighlightStyle v);
void write_value(Sink& s, HtmlConversionOptions::WhitespaceMode v);
void write_value(Sink& s, HtmlConversionOptions::NewlineStyle v);
void write_value(Sink& s, HtmlConversionOptions::CodeBlockStyle v);
void write_value(Sink& s, HtmlConversionOptions::UrlEscapeStyle v);
void write_value(Sink& s, HtmlConversionOptions::LinkStyle v);
void write_value(Sink& s, HtmlConversionOptions::TargetFormat v);
void write_value(Sink& s, HtmlConversionOptions::TierStrategy v);
void write_value(Sink& s, HtmlOutputConfig::Theme v);
void write_value(Sink& s, RedactionConfig::Strategy v);
void write_value(Sink& s, NerConfig::Backend v);
void write_value(Sink& s, SummarizationConfig::Strategy v);
void write_value(Sink& s, AccelerationConfig::Provider v);
void write_value(Sink& s, ChunkingConfig::ChunkerType v);
void write_value(Sink& s, ChunkingConfig::TableChunking v);
void write_value(Sink& s, ChunkingConfig::BreadcrumbTarget v);
#define MORVANE_DECLARE_RECORD_WRITER(T) \
  void write_value(Sink& s, const T& v); \
  void fields_of(const T& v, Fields& f);
MORVANE_ENCODED_CONFIG_RECORDS(MORVANE_DECLARE_RECORD_WRITER)
#undef MORVANE_DECLARE_RECORD_WRITER
void write_value(Sink& s, const PiiCategory& v);
void write_value(Sink& s, const EntityCategory& v);
void write_value(Sink& s, const OutputFormat& v);
void write_value(Sink& s, const RedactionCustomTerm& v);
void write_value(Sink& s, const RedactionCustomPattern& v);
void write_value(Sink& s, const LabelDefinition& v);

template <class V>
void write_value(Sink& s, const std::vector<V>& items) {
  s.begin_array(items.size());
  for (const auto& item : items) write_value(s, item);
  s.end_array();
}

template <class V>
void write_value(Sink& s, const std::set<V>& items) {
  s.begin_array(items.size());
  for (const auto& item : items) write_value(s, item);
  s.end_array();
}

class Fields {
 public:
  explicit Fields(Sink* sink) : sink_(sink) {}

  // Written in every form.
  template <class V>
  void always(std::string_view key, const V& value) {
    if (!sink_) {
      ++count_;
      return;
    }
    sink_->field_key(key);
    write_value(*sink_, value);
  }
  // Absent: null in JSON, nil in MessagePack.
  template <class V>
  void nullable(std::string_view key, const std::optional<V>& value) {
    if (value) {
      always(key, *value);
    } else if (!sink_) {
      ++count_;
    } else {
      sink_->field_key(key);
      sink_->null();
    }
  }
  // Absent: neither key nor value.
  template <class V>
  void omitted(std::string_view key, const std::optional<V>& value) {
    if (value) always(key, *value);
  }
  template <class V>
  void omitted_when_empty(std::string_view key, const std::vector<V>& value) {
    if (!value.empty()) always(key, value);
  }

  [[nodiscard]] std::size_t count() const { return count_; }

 private:
  Sink* sink_;
  std::size_t count_ = 0;
};

template <class T>
void write_record(Sink& s, const T& record) {
  Fields counter(nullptr);
  fields_of(record, counter);
  s.begin_record(counter.count());
  Fields writer(&s);
  fields_of(record, writer);
  s.end_record();
}

#define MORVANE_DEFINE_RECORD_WRITER(T) \
  void write_value(Sink& s, const T& v) { write_record(s, v); }
MORVANE_ENCODED_CONFIG_RECORDS(MORVANE_DEFINE_RECORD_WRITER)
#undef MORVANE_DEFINE_RECORD_WRITER

// ---- Scalars ----

void write_value(Sink& s, bool v) { s.boolean(v); }
void write_value(Sink& s, std::uint8_t v) { s.u64(v); }
void write_value(Sink& s, std::uint32_t v) { s.u64(v); }
void write_value(Sink& s, std::uint64_t v) { s.u64(v); }
void write_value(Sink& s, std::int32_t v) { s.i64(v); }
void write_value(Sink& s, std::int64_t v) { s.i64(v); }
void write_value(Sink& s, double v) { s.f64(v); }
void write_value(Sink& s, float v) { s.f32(v); }
void write_value(Sink& s, std::string_view v) { s.str(v); }
void write_value(Sink& s, const std::string& v) { s.str(v); }
void write_value(Sink& s, const tamrel::json::Value& v) { s.json(v); }

void write_value(Sink& s, char32_t v) {
  std::string text;
  tamrel::utf8::append_scalar(text, v);
  s.str(text);
}

void write_value(Sink& s, const std::filesystem::path& v) {
  const std::string& native = v.native();
  if (!tamrel::utf8::is_valid(native)) {
    s.fail(kInvalidPathUtf8);
    s.null();  // keeps the structure whole; the caller discards the output
    return;
  }
  s.str(native);
}

template <class M>
void write_string_map(Sink& s, const M& map) {
  s.begin_map(map.size());
  for (const auto& [key, value] : map) {
    s.map_key(key);
    write_value(s, value);
  }
  s.end_map();
}
void write_value(Sink& s, const std::map<std::string, std::string>& v) { write_string_map(s, v); }
void write_value(Sink& s, const std::map<std::string, double>& v) { write_string_map(s, v); }

// ---- Plain enumerations, written as their text ----

template <class E, std::size_t N>
void write_name(Sink& s, E value, const std::string_view (&names)[N]) {
  const auto index = static_cast<std::size_t>(value);
  s.str(index < N ? names[index] : names[0]);
}

void write_value(Sink& s, JupyterCellRendering v) {
  static constexpr std::string_view kNames[] = {"source", "outputs", "both"};
  write_name(s, v, kNames);
}
void write_value(Sink& s, ResultFormat v) {
  static constexpr std::string_view kNames[] = {"unified", "element_based"};
  write_name(s, v, kNames);
}
void write_value(Sink& s, UrlConfig::Mode v) {
  static constexpr std::string_view kNames[] = {"auto", "document", "crawl"};
  write_name(s, v, kNames);
}
void write_value(Sink& s, OcrElementConfig::MinLevel v) {
  static constexpr std::string_view kNames[] = {"word", "line", "block", "page"};
  write_name(s, v, kNames);
}
void write_value(Sink& s, HtmlPreprocessingConfig::Preset v) {
  static constexpr std::string_view kNames[] = {"minimal", "standard", "aggressive"};
  write_name(s, v, kNames);
}
void write_value(Sink& s, HtmlConversionOptions::HeadingStyle v) {
  static constexpr std::string_view kNames[] = {"underlined", "atx", "atxclosed"};
  write_name(s, v, kNames);
}
void write_value(Sink& s, HtmlConversionOptions::ListIndentType v) {
  static constexpr std::string_view kNames[] = {"spaces", "tabs"};
  write_name(s, v, kNames);
}
void write_value(Sink& s, HtmlConversionOptions::HighlightStyle v) {
  static constexpr std::string_view kNames[] = {"doubleequal", "html", "bold", "none"};
  write_name(s, v, kNames);
}
void write_value(Sink& s, HtmlConversionOptions::WhitespaceMode v) {
  static constexpr std::string_view kNames[] = {"normalized", "strict"};
  write_name(s, v, kNames);
}
void write_value(Sink& s, HtmlConversionOptions::NewlineStyle v) {
  static constexpr std::string_view kNames[] = {"spaces", "backslash"};
  write_name(s, v, kNames);
}
void write_value(Sink& s, HtmlConversionOptions::CodeBlockStyle v) {
  static constexpr std::string_view kNames[] = {"indented", "backticks", "tildes"};
  write_name(s, v, kNames);
}
void write_value(Sink& s, HtmlConversionOptions::UrlEscapeStyle v) {
  static constexpr std::string_view kNames[] = {"angle", "percent"};
  write_name(s, v, kNames);
}
void write_value(Sink& s, HtmlConversionOptions::LinkStyle v) {
  static constexpr std::string_view kNames[] = {"inline", "reference"};
  write_name(s, v, kNames);
}
void write_value(Sink& s, HtmlConversionOptions::TargetFormat v) {
  static constexpr std::string_view kNames[] = {"markdown", "djot", "plain"};
  write_name(s, v, kNames);
}
void write_value(Sink& s, HtmlConversionOptions::TierStrategy v) {
  static constexpr std::string_view kNames[] = {"auto", "tier2"};
  write_name(s, v, kNames);
}
void write_value(Sink& s, HtmlOutputConfig::Theme v) {
  static constexpr std::string_view kNames[] = {"default", "vantor", "dark", "light", "unstyled"};
  write_name(s, v, kNames);
}
void write_value(Sink& s, RedactionConfig::Strategy v) {
  static constexpr std::string_view kNames[] = {"mask", "hash", "token_replace", "drop"};
  write_name(s, v, kNames);
}
void write_value(Sink& s, NerConfig::Backend v) {
  static constexpr std::string_view kNames[] = {"onnx", "llm"};
  write_name(s, v, kNames);
}
void write_value(Sink& s, SummarizationConfig::Strategy v) {
  static constexpr std::string_view kNames[] = {"extractive", "abstractive"};
  write_name(s, v, kNames);
}
void write_value(Sink& s, AccelerationConfig::Provider v) {
  static constexpr std::string_view kNames[] = {"auto", "cpu", "coreml", "cuda", "tensorrt"};
  write_name(s, v, kNames);
}
void write_value(Sink& s, ChunkingConfig::ChunkerType v) {
  static constexpr std::string_view kNames[] = {"text", "markdown", "yaml", "semantic"};
  write_name(s, v, kNames);
}
void write_value(Sink& s, ChunkingConfig::TableChunking v) {
  static constexpr std::string_view kNames[] = {"split", "repeat_header"};
  write_name(s, v, kNames);
}
void write_value(Sink& s, ChunkingConfig::BreadcrumbTarget v) {
  static constexpr std::string_view kNames[] = {"content", "metadata"};
  write_name(s, v, kNames);
}

// Values that are not records: written directly, bypassing the record header.
void write_value(Sink& s, const OutputFormat& v) { s.str(v.name()); }

// A custom category is a one-entry map in every form; the others are their names.
void write_custom_category(Sink& s, std::string_view label) {
  s.begin_map(1);
  s.map_key("custom");
  s.str(label);
  s.end_map();
}
void write_value(Sink& s, const PiiCategory& v) {
  static constexpr std::string_view kNames[] = {
      "email",  "phone",         "ssn",    "credit_card",  "postal_code", "ip_address",
      "iban",   "swift_bic",     "date_of_birth", "person", "organization", "location"};
  if (v.kind == PiiCategory::Kind::Custom) return write_custom_category(s, v.custom_label);
  write_name(s, v.kind, kNames);
}
void write_value(Sink& s, const EntityCategory& v) {
  static constexpr std::string_view kNames[] = {"person", "organization", "location", "date",
                                                "time",   "money",        "percent",  "email",
                                                "phone",  "url"};
  if (v.kind == EntityCategory::Kind::Custom) return write_custom_category(s, v.custom_label);
  write_name(s, v.kind, kNames);
}

// ---- Records ----

void fields_of(const SecurityLimits& v, Fields& f) {
  f.always("max_archive_size", v.max_archive_size);
  f.always("max_compression_ratio", v.max_compression_ratio);
  f.always("max_files_in_archive", v.max_files_in_archive);
  f.always("max_nesting_depth", v.max_nesting_depth);
  f.always("max_entity_length", v.max_entity_length);
  f.always("max_content_size", v.max_content_size);
  f.always("max_iterations", v.max_iterations);
  f.always("max_xml_depth", v.max_xml_depth);
  f.always("max_table_cells", v.max_table_cells);
  f.nullable("max_pages", v.max_pages);
}

void fields_of(const ConcurrencyConfig& v, Fields& f) { f.nullable("max_threads", v.max_threads); }

void fields_of(const PageConfig& v, Fields& f) {
  f.always("extract_pages", v.extract_pages);
  f.always("insert_page_markers", v.insert_page_markers);
  f.always("marker_format", v.marker_format);
}

void fields_of(const OcrStrategy& v, Fields& f) {
  if (const auto* scanned = std::get_if<OcrStrategy::ScannedPages>(&v.mode)) {
    f.always("mode", "scanned_pages"sv);
    f.always("min_confidence", scanned->min_confidence);
  } else {
    f.always("mode", "auto"sv);
  }
}

void fields_of(const ContentFilterConfig& v, Fields& f) {
  f.always("include_headers", v.include_headers);
  f.always("include_footers", v.include_footers);
  f.always("include_footnotes", v.include_footnotes);
  f.always("strip_repeating_text", v.strip_repeating_text);
  f.always("include_watermarks", v.include_watermarks);
}

void fields_of(const ImageOutputFormat& v, Fields& f) {
  static constexpr std::string_view kNames[] = {"native", "png", "jpeg", "webp", "heif"};
  const auto index = static_cast<std::size_t>(v.type);
  f.always("type", index < std::size(kNames) ? kNames[index] : kNames[0]);
  if (v.type == ImageOutputFormat::Type::Jpeg || v.type == ImageOutputFormat::Type::Webp ||
      v.type == ImageOutputFormat::Type::Heif) {
    f.always("quality", v.quality);
  }
}

void fields_of(const ImageExtractionConfig& v, Fields& f) {
  f.always("extract_images", v.extract_images);
  f.always("target_dpi", v.target_dpi);
  f.always("max_image_dimension", v.max_image_dimension);
  f.always("inject_placeholders", v.inject_placeholders);
  f.always("auto_adjust_dpi", v.auto_adjust_dpi);
  f.always("min_dpi", v.min_dpi);
  f.always("max_dpi", v.max_dpi);
  f.nullable("max_images_per_page", v.max_images_per_page);
  f.always("classify", v.classify);
  f.always("include_page_rasters", v.include_page_rasters);
  f.always("run_ocr_on_images", v.run_ocr_on_images);
  f.always("ocr_text_only", v.ocr_text_only);
  f.always("append_ocr_text", v.append_ocr_text);
  f.always("output_format", v.output_format);
  f.always("include_data_base64", v.include_data_base64);
}

void fields_of(const TokenReductionConfig& v, Fields& f) {
  f.always("mode", v.mode);
  f.always("preserve_important_words", v.preserve_important_words);
}

void fields_of(const LanguageDetectionConfig& v, Fields& f) {
  f.always("enabled", v.enabled);
  f.always("min_confidence", v.min_confidence);
  f.always("detect_multiple", v.detect_multiple);
}

void fields_of(const PostProcessorConfig& v, Fields& f) {
  f.always("enabled", v.enabled);
  f.nullable("enabled_processors", v.enabled_processors);
  f.nullable("disabled_processors", v.disabled_processors);
}

void fields_of(const EmailConfig& v, Fields& f) {
  f.nullable("msg_fallback_codepage", v.msg_fallback_codepage);
}

void fields_of(const CsvConfig& v, Fields& f) {
  f.nullable("delimiter", v.delimiter);
  f.always("comment_prefixes", v.comment_prefixes);
}

void fields_of(const UrlConfig& v, Fields& f) {
  f.always("mode", v.mode);
  f.nullable("document_url_pattern", v.document_url_pattern);
  f.nullable("max_document_urls_per_result", v.max_document_urls_per_result);
  f.nullable("max_total_urls", v.max_total_urls);
  f.always("allow_local_file_inputs", v.allow_local_file_inputs);
  f.always("allow_file_uris", v.allow_file_uris);
}

void fields_of(const ImagePreprocessingConfig& v, Fields& f) {
  f.always("target_dpi", v.target_dpi);
  f.always("auto_rotate", v.auto_rotate);
  f.always("deskew", v.deskew);
  f.always("denoise", v.denoise);
  f.always("contrast_enhance", v.contrast_enhance);
  f.always("binarization_method", v.binarization_method);
  f.always("invert_colors", v.invert_colors);
}

void fields_of(const TesseractConfig& v, Fields& f) {
  f.always("language", v.language);
  f.always("psm", v.psm);
  f.always("output_format", v.output_format);
  f.always("oem", v.oem);
  f.always("min_confidence", v.min_confidence);
  f.omitted("preprocessing", v.preprocessing);
  f.always("enable_table_detection", v.enable_table_detection);
  f.always("table_min_confidence", v.table_min_confidence);
  f.always("table_column_threshold", v.table_column_threshold);
  f.always("table_row_threshold_ratio", v.table_row_threshold_ratio);
  f.always("use_cache", v.use_cache);
  f.always("classify_use_pre_adapted_templates", v.classify_use_pre_adapted_templates);
  f.always("language_model_ngram_on", v.language_model_ngram_on);
  f.always("tessedit_dont_blkrej_good_wds", v.tessedit_dont_blkrej_good_wds);
  f.always("tessedit_dont_rowrej_good_wds", v.tessedit_dont_rowrej_good_wds);
  f.always("tessedit_enable_dict_correction", v.tessedit_enable_dict_correction);
  f.always("tessedit_char_whitelist", v.tessedit_char_whitelist);
  f.always("tessedit_char_blacklist", v.tessedit_char_blacklist);
  f.always("tessedit_use_primary_params_model", v.tessedit_use_primary_params_model);
  f.always("textord_space_size_is_variable", v.textord_space_size_is_variable);
  f.always("thresholding_method", v.thresholding_method);
}

void fields_of(const OcrElementConfig& v, Fields& f) {
  f.always("include_elements", v.include_elements);
  f.always("min_level", v.min_level);
  f.always("min_confidence", v.min_confidence);
  f.always("build_hierarchy", v.build_hierarchy);
}

void fields_of(const OcrQualityThresholds& v, Fields& f) {
  f.always("min_total_non_whitespace", v.min_total_non_whitespace);
  f.always("min_non_whitespace_per_page", v.min_non_whitespace_per_page);
  f.always("min_meaningful_word_len", v.min_meaningful_word_len);
  f.always("min_meaningful_words", v.min_meaningful_words);
  f.always("min_alnum_ratio", v.min_alnum_ratio);
  f.always("min_garbage_chars", v.min_garbage_chars);
  f.always("max_fragmented_word_ratio", v.max_fragmented_word_ratio);
  f.always("critical_fragmented_word_ratio", v.critical_fragmented_word_ratio);
  f.always("max_ocr_output_fragmented_word_ratio", v.max_ocr_output_fragmented_word_ratio);
  f.always("min_ocr_mean_confidence", v.min_ocr_mean_confidence);
  f.always("min_words_for_ocr_output_check", v.min_words_for_ocr_output_check);
  f.always("max_ocr_output_dict_invalid_word_ratio", v.max_ocr_output_dict_invalid_word_ratio);
  f.always("min_avg_word_length", v.min_avg_word_length);
  f.always("min_words_for_avg_length_check", v.min_words_for_avg_length_check);
  f.always("min_consecutive_repeat_ratio", v.min_consecutive_repeat_ratio);
  f.always("min_words_for_repeat_check", v.min_words_for_repeat_check);
  f.always("substantive_min_chars", v.substantive_min_chars);
  f.always("non_text_min_chars", v.non_text_min_chars);
  f.always("alnum_ws_ratio_threshold", v.alnum_ws_ratio_threshold);
  f.always("pipeline_min_quality", v.pipeline_min_quality);
  f.always("min_undecodable_ratio", v.min_undecodable_ratio);
  f.always("enable_provenance_ocr_routing", v.enable_provenance_ocr_routing);
  f.always("min_provenance_fallback_ratio", v.min_provenance_fallback_ratio);
}

void fields_of(const OcrPipelineStage& v, Fields& f) {
  f.always("backend", v.backend);
  f.always("priority", v.priority);
  f.omitted("language", v.language);
  f.omitted("tesseract_config", v.tesseract_config);
  f.omitted("paddle_ocr_config", v.paddle_ocr_config);
  f.omitted("vlm_config", v.vlm_config);
  f.omitted("backend_options", v.backend_options);
}

void fields_of(const OcrPipelineConfig& v, Fields& f) {
  f.always("stages", v.stages);
  f.always("quality_thresholds", v.quality_thresholds);
}

void fields_of(const VlmFallback& v, Fields& f) {
  if (const auto* low = std::get_if<VlmFallback::OnLowQuality>(&v.mode)) {
    f.always("mode", "on_low_quality"sv);
    f.always("quality_threshold", low->quality_threshold);
  } else if (std::holds_alternative<VlmFallback::Always>(v.mode)) {
    f.always("mode", "always"sv);
  } else {
    f.always("mode", "disabled"sv);
  }
}

void fields_of(const OcrConfig& v, Fields& f) {
  f.always("enabled", v.enabled);
  f.always("backend", v.backend);
  f.always("language", v.language);
  f.nullable("tesseract_config", v.tesseract_config);
  f.nullable("output_format", v.output_format);
  f.omitted("paddle_ocr_config", v.paddle_ocr_config);
  f.omitted("backend_options", v.backend_options);
  f.omitted("element_config", v.element_config);
  f.omitted("quality_thresholds", v.quality_thresholds);
  f.omitted("pipeline", v.pipeline);
  f.always("auto_rotate", v.auto_rotate);
  f.always("vlm_fallback", v.vlm_fallback);
  f.omitted("vlm_config", v.vlm_config);
  f.omitted("vlm_prompt", v.vlm_prompt);
  f.omitted("tessdata_path", v.tessdata_path);
  // `tessdata` (language data in memory) is never encoded; the cache key hashes it apart.
}

void fields_of(const HtmlPreprocessingConfig& v, Fields& f) {
  f.always("enabled", v.enabled);
  f.always("preset", v.preset);
  f.always("remove_navigation", v.remove_navigation);
  f.always("remove_forms", v.remove_forms);
}

void fields_of(const HtmlConversionOptions& v, Fields& f) {
  f.always("heading_style", v.heading_style);
  f.always("list_indent_type", v.list_indent_type);
  f.always("list_indent_width", v.list_indent_width);
  f.always("bullets", v.bullets);
  f.always("strong_em_symbol", v.strong_em_symbol);
  f.always("escape_asterisks", v.escape_asterisks);
  f.always("escape_underscores", v.escape_underscores);
  f.always("escape_misc", v.escape_misc);
  f.always("escape_ascii", v.escape_ascii);
  f.always("code_language", v.code_language);
  f.always("autolinks", v.autolinks);
  f.always("default_title", v.default_title);
  f.always("br_in_tables", v.br_in_tables);
  f.always("compact_tables", v.compact_tables);
  f.always("highlight_style", v.highlight_style);
  f.always("extract_metadata", v.extract_metadata);
  f.always("whitespace_mode", v.whitespace_mode);
  f.always("strip_newlines", v.strip_newlines);
  f.always("wrap", v.wrap);
  f.always("wrap_width", v.wrap_width);
  f.always("convert_as_inline", v.convert_as_inline);
  f.always("sub_symbol", v.sub_symbol);
  f.always("sup_symbol", v.sup_symbol);
  f.always("newline_style", v.newline_style);
  f.always("code_block_style", v.code_block_style);
  f.always("keep_inline_images_in", v.keep_inline_images_in);
  f.always("preprocessing", v.preprocessing);
  f.always("encoding", v.encoding);
  f.always("debug", v.debug);
  f.always("strip_tags", v.strip_tags);
  f.always("preserve_tags", v.preserve_tags);
  f.always("skip_images", v.skip_images);
  f.always("url_escape_style", v.url_escape_style);
  f.always("link_style", v.link_style);
  f.always("output_format", v.output_format);
  f.always("include_document_structure", v.include_document_structure);
  f.always("extract_images", v.extract_images);
  f.always("max_image_size", v.max_image_size);
  f.always("capture_svg", v.capture_svg);
  f.always("infer_dimensions", v.infer_dimensions);
  f.nullable("max_depth", v.max_depth);
  f.always("exclude_selectors", v.exclude_selectors);
  f.always("tier_strategy", v.tier_strategy);
}

void fields_of(const HtmlOutputConfig& v, Fields& f) {
  f.nullable("css", v.css);
  f.nullable("css_file", v.css_file);
  f.always("theme", v.theme);
  f.always("class_prefix", v.class_prefix);
  f.always("embed_css", v.embed_css);
}

void fields_of(const LlmProviderConfig& v, Fields& f) {
  f.always("name", v.name);
  f.always("base_url", v.base_url);
  f.omitted("auth_header", v.auth_header);
  f.always("model_prefixes", v.model_prefixes);
}

void fields_of(const LlmCacheConfig& v, Fields& f) {
  f.omitted("max_entries", v.max_entries);
  f.omitted("ttl_seconds", v.ttl_seconds);
  f.omitted("backend", v.backend);
  f.omitted("backend_config", v.backend_config);
}

void fields_of(const LlmBudgetConfig& v, Fields& f) {
  f.omitted("global_limit", v.global_limit);
  f.omitted("model_limits", v.model_limits);
  f.omitted("enforcement", v.enforcement);
}

void fields_of(const LlmRateLimitConfig& v, Fields& f) {
  f.omitted("rpm", v.rpm);
  f.omitted("tpm", v.tpm);
  f.omitted("window_seconds", v.window_seconds);
}

void fields_of(const BedrockConfig& v, Fields& f) {
  f.omitted("region", v.region);
  f.omitted("cross_region_prefix", v.cross_region_prefix);
  f.omitted("access_key_id", v.access_key_id);
  f.omitted("secret_access_key", v.secret_access_key);
  f.omitted("session_token", v.session_token);
}

void fields_of(const CredentialProviderConfig& v, Fields& f) {
  if (const auto* azure = std::get_if<CredentialProviderConfig::AzureAd>(&v.kind)) {
    f.always("type", "azure_ad"sv);
    f.always("tenant_id", azure->tenant_id);
    f.always("client_id", azure->client_id);
    f.always("client_secret", azure->client_secret);
    f.omitted("scope", azure->scope);
  } else if (const auto* oauth = std::get_if<CredentialProviderConfig::VertexOauth2>(&v.kind)) {
    f.always("type", "vertex_oauth2"sv);
    f.always("service_account_key_file", oauth->service_account_key_file);
    f.omitted("scope", oauth->scope);
  } else if (const auto* adc = std::get_if<CredentialProviderConfig::VertexAdc>(&v.kind)) {
    f.always("type", "vertex_adc"sv);
    f.omitted("scope", adc->scope);
  } else {
    const auto& web = std::get<CredentialProviderConfig::BedrockWebIdentity>(v.kind);
    f.always("type", "bedrock_web_identity"sv);
    f.always("role_arn", web.role_arn);
    f.always("token_file", web.token_file);
    f.omitted("session_name", web.session_name);
    f.omitted("region", web.region);
  }
}

void fields_of(const LlmConfig& v, Fields& f) {
  f.always("model", v.model);
  f.omitted("api_key", v.api_key);
  f.omitted("base_url", v.base_url);
  f.omitted("timeout_secs", v.timeout_secs);
  f.omitted("max_retries", v.max_retries);
  f.omitted("temperature", v.temperature);
  f.omitted("max_tokens", v.max_tokens);
  f.omitted("top_p", v.top_p);
  f.omitted("stop", v.stop);
  f.omitted("seed", v.seed);
  f.omitted("presence_penalty", v.presence_penalty);
  f.omitted("frequency_penalty", v.frequency_penalty);
  f.omitted("reasoning_effort", v.reasoning_effort);
  f.omitted("extra_body", v.extra_body);
  f.omitted("load_env", v.load_env);
  f.omitted("headers", v.headers);
  f.omitted("providers", v.providers);
  f.omitted("cache", v.cache);
  f.omitted("budget", v.budget);
  f.omitted("rate_limit", v.rate_limit);
  f.omitted("cost_tracking", v.cost_tracking);
  f.omitted("tracing", v.tracing);
  f.omitted("cooldown_secs", v.cooldown_secs);
  f.omitted("health_check_secs", v.health_check_secs);
  f.omitted("bedrock", v.bedrock);
  f.omitted("credential_provider", v.credential_provider);
  f.omitted("max_concurrency", v.max_concurrency);
}

void fields_of(const StructuredExtractionConfig& v, Fields& f) {
  f.always("schema", v.schema);
  f.always("schema_name", v.schema_name);
  f.omitted("schema_description", v.schema_description);
  f.always("strict", v.strict);
  f.omitted("prompt", v.prompt);
  f.always("llm", v.llm);
}

void fields_of(const NerConfig& v, Fields& f) {
  f.always("backend", v.backend);
  f.always("categories", v.categories);
  f.omitted("model", v.model);
  f.omitted("llm", v.llm);
  f.always("custom_labels", v.custom_labels);
}

void fields_of(const RedactionCustomTerm& v, Fields& f) {
  f.always("label", v.label);
  f.always("value", v.value);
  f.always("case_sensitive", v.case_sensitive);
}
void write_value(Sink& s, const RedactionCustomTerm& v) { write_record(s, v); }

void fields_of(const RedactionCustomPattern& v, Fields& f) {
  f.always("label", v.label);
  f.always("pattern", v.pattern);
  f.always("case_sensitive", v.case_sensitive);
}
void write_value(Sink& s, const RedactionCustomPattern& v) { write_record(s, v); }

void fields_of(const RedactionConfig& v, Fields& f) {
  f.always("categories", v.categories);
  f.always("strategy", v.strategy);
  f.omitted("ner", v.ner);
  f.always("preserve_offsets", v.preserve_offsets);
  f.always("custom_terms", v.custom_terms);
  f.always("custom_patterns", v.custom_patterns);
}

void fields_of(const SummarizationConfig& v, Fields& f) {
  f.always("strategy", v.strategy);
  f.omitted("max_tokens", v.max_tokens);
  f.omitted("llm", v.llm);
}

void fields_of(const TranslationConfig& v, Fields& f) {
  f.always("target_lang", v.target_lang);
  f.omitted("source_lang", v.source_lang);
  f.always("preserve_markup", v.preserve_markup);
  f.always("llm", v.llm);
}

void fields_of(const PageClassificationConfig& v, Fields& f) {
  f.omitted("prompt_template", v.prompt_template);
  f.always("labels", v.labels);
  f.always("multi_label", v.multi_label);
  f.always("llm", v.llm);
}

void fields_of(const LabelDefinition& v, Fields& f) {
  f.always("label", v.label);
  f.always("description", v.description);
}
void write_value(Sink& s, const LabelDefinition& v) { write_record(s, v); }

void fields_of(const ChunkClassificationConfig& v, Fields& f) {
  f.omitted("prompt_template", v.prompt_template);
  f.always("definitions", v.definitions);
  f.always("llm", v.llm);
  f.always("batch_size", v.batch_size);
  f.always("max_concurrency", v.max_concurrency);
}

void fields_of(const CaptioningConfig& v, Fields& f) {
  f.always("llm", v.llm);
  f.omitted("prompt", v.prompt);
  f.always("min_image_area", v.min_image_area);
}

void fields_of(const AccelerationConfig& v, Fields& f) {
  f.always("provider", v.provider);
  f.always("device_id", v.device_id);
}

void fields_of(const DenseModelSource& v, Fields& f) {
  if (const auto* preset = std::get_if<DenseModelSource::Preset>(&v.kind)) {
    f.always("type", "preset"sv);
    f.always("name", preset->name);
  } else if (const auto* custom = std::get_if<DenseModelSource::Custom>(&v.kind)) {
    f.always("type", "custom"sv);
    f.always("model_id", custom->model_id);
    f.always("dimensions", custom->dimensions);
  } else if (const auto* llm = std::get_if<DenseModelSource::Llm>(&v.kind)) {
    f.always("type", "llm"sv);
    f.always("llm", llm->llm);
  } else {
    f.always("type", "plugin"sv);
    f.always("name", std::get<DenseModelSource::Plugin>(v.kind).name);
  }
}

void fields_of(const LocalModelSource& v, Fields& f) {
  if (const auto* preset = std::get_if<LocalModelSource::Preset>(&v.kind)) {
    f.always("type", "preset"sv);
    f.always("name", preset->name);
  } else if (const auto* custom = std::get_if<LocalModelSource::Custom>(&v.kind)) {
    f.always("type", "custom"sv);
    f.always("model_id", custom->model_id);
    f.omitted("model_file", custom->model_file);
    f.omitted_when_empty("additional_files", custom->additional_files);
    f.omitted("max_length", custom->max_length);
  } else {
    f.always("type", "plugin"sv);
    f.always("name", std::get<LocalModelSource::Plugin>(v.kind).name);
  }
}

void fields_of(const DenseEmbeddingConfig& v, Fields& f) {
  f.always("model", v.model);
  f.always("normalize", v.normalize);
  f.always("batch_size", v.batch_size);
  f.always("show_download_progress", v.show_download_progress);
  f.omitted("cache_dir", v.cache_dir);
  f.omitted("acceleration", v.acceleration);
  f.omitted("max_embed_duration_secs", v.max_embed_duration_secs);
  f.omitted("max_sequence_length", v.max_sequence_length);
}

void fields_of(const SparseEmbeddingConfig& v, Fields& f) {
  f.always("model", v.model);
  f.always("batch_size", v.batch_size);
  f.always("max_length", v.max_length);
  f.always("show_download_progress", v.show_download_progress);
  f.omitted("cache_dir", v.cache_dir);
  f.omitted("acceleration", v.acceleration);
  f.omitted("max_embed_duration_secs", v.max_embed_duration_secs);
}

void fields_of(const LateInteractionConfig& v, Fields& f) {
  f.always("model", v.model);
  f.always("batch_size", v.batch_size);
  f.always("max_length", v.max_length);
  f.always("query_max_length", v.query_max_length);
  f.always("show_download_progress", v.show_download_progress);
  f.omitted("cache_dir", v.cache_dir);
  f.omitted("acceleration", v.acceleration);
  f.omitted("max_embed_duration_secs", v.max_embed_duration_secs);
}

void fields_of(const ChunkSizing&, Fields& f) { f.always("type", "characters"sv); }

void fields_of(const ChunkingConfig& v, Fields& f) {
  f.always("max_chars", v.max_chars);
  f.always("max_overlap", v.max_overlap);
  f.always("trim", v.trim);
  f.always("chunker_type", v.chunker_type);
  f.omitted("embedding", v.embedding);
  f.omitted("sparse_embedding", v.sparse_embedding);
  f.omitted("late_interaction", v.late_interaction);
  f.omitted("preset", v.preset);
  f.always("sizing", v.sizing);
  f.always("prepend_heading_context", v.prepend_heading_context);
  f.omitted("topic_threshold", v.topic_threshold);
  f.always("table_chunking", v.table_chunking);
  f.always("breadcrumb_target", v.breadcrumb_target);
}

void fields_of(const ExtractionConfig& v, Fields& f) {
  f.always("use_cache", v.use_cache);
  f.always("enable_quality_processing", v.enable_quality_processing);
  f.nullable("ocr", v.ocr);
  f.always("force_ocr", v.force_ocr);
  f.always("ocr_strategy", v.ocr_strategy);
  f.omitted("force_ocr_pages", v.force_ocr_pages);
  f.always("disable_ocr", v.disable_ocr);
  f.nullable("chunking", v.chunking);
  f.nullable("content_filter", v.content_filter);
  f.nullable("images", v.images);
  f.nullable("token_reduction", v.token_reduction);
  f.nullable("language_detection", v.language_detection);
  f.nullable("pages", v.pages);
  f.nullable("postprocessor", v.postprocessor);
  f.nullable("html_options", v.html_options);
  f.nullable("html_output", v.html_output);
  f.nullable("extraction_timeout_secs", v.extraction_timeout_secs);
  f.nullable("max_concurrent_extractions", v.max_concurrent_extractions);
  f.always("result_format", v.result_format);
  f.nullable("security_limits", v.security_limits);
  f.nullable("max_embedded_file_bytes", v.max_embedded_file_bytes);
  f.always("output_format", v.output_format);
  f.always("escape_markdown", v.escape_markdown);
  f.always("table_anchors", v.table_anchors);
  f.always("jupyter_cell_rendering", v.jupyter_cell_rendering);
  f.always("use_layout_for_markdown", v.use_layout_for_markdown);
  f.always("include_document_structure", v.include_document_structure);
  f.nullable("acceleration", v.acceleration);
  f.nullable("cache_namespace", v.cache_namespace);
  f.nullable("cache_ttl_secs", v.cache_ttl_secs);
  f.nullable("email", v.email);
  f.nullable("csv", v.csv);
  f.nullable("concurrency", v.concurrency);
  f.always("url", v.url);
  f.always("max_archive_depth", v.max_archive_depth);
  f.omitted("structured_extraction", v.structured_extraction);
  f.omitted("ner", v.ner);
  f.omitted("redaction", v.redaction);
  f.omitted("summarization", v.summarization);
  f.omitted("translation", v.translation);
  f.omitted("page_classification", v.page_classification);
  f.omitted("chunk_classification", v.chunk_classification);
  f.omitted("captioning", v.captioning);
  f.omitted("qr_codes", v.qr_codes);
}

template <class T>
std::expected<std::string, std::string> to_json(const T& value) {
  try {
    JsonSink sink;
    write_value(sink, value);
    if (sink.error) return std::unexpected(*sink.error);
    return std::move(sink.out);
  } catch (const std::bad_alloc&) {
    return std::unexpected(std::string("I/O error: out of memory while writing JSON"));
  }
}

template <class T>
std::expected<void, std::string> to_msgpack(const T& value, MessagePackWriter& out) {
  MessagePackSink sink(out);
  write_value(sink, value);
  if (sink.error) return std::unexpected(*sink.error);
  if (!out.ok()) return std::unexpected(*out.error());
  return {};
}

}  // namespace config_codec

#define MORVANE_DEFINE_CONFIG_ENCODERS(T)                                                      \
  std::expected<std::string, std::string> encode_config_json(const T& value) {                 \
    return config_codec::to_json(value);                                                       \
  }                                                                                            \
  std::expected<void, std::string> encode_config_msgpack(const T& value, MessagePackWriter& out) { \
    return config_codec::to_msgpack(value, out);                                               \
  }
MORVANE_ENCODED_CONFIG_RECORDS(MORVANE_DEFINE_CONFIG_ENCODERS)
MORVANE_ENCODED_CONFIG_VALUES(MORVANE_DEFINE_CONFIG_ENCODERS)
#undef MORVANE_DEFINE_CONFIG_ENCODERS

bool write_heading_level_field(MessagePackWriter& out, std::optional<std::uint8_t> heading_level) {
  if (out.named()) out.write_str("heading_level");
  return heading_level ? out.write_uint(*heading_level) : out.write_nil();
}

bool write_level_field(MessagePackWriter& out, std::uint8_t level) {
  if (out.named()) out.write_str("level");
  return out.write_uint(level);
}

}  // namespace morvane
