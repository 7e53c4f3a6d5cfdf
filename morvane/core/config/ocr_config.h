// OCR options of the extraction configuration. The library carries, copies, compares and encodes
// them and validates the `enabled` switch (validate_ocr_switches); what an OCR stage would do with
// them lies outside it. The records have no defaults of their own beyond zero values: the
// application never builds one.
//
// Plain values: copies are deep; any thread may read a shared instance.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/json/value.h"
#include "morvane/core/config/ai_config.h"
#include "morvane/core/config/output_format.h"

namespace morvane {

struct ImagePreprocessingConfig {
  std::int32_t target_dpi = 0;
  bool auto_rotate = false;
  bool deskew = false;
  bool denoise = false;
  bool contrast_enhance = false;
  std::string binarization_method;
  bool invert_colors = false;

  friend bool operator==(const ImagePreprocessingConfig&, const ImagePreprocessingConfig&) = default;
};

// Settings of the Tesseract backend; the engine-switch names are Tesseract's own parameters.
struct TesseractConfig {
  std::vector<std::string> language;
  std::int32_t psm = 0;
  std::string output_format;
  std::int32_t oem = 0;
  double min_confidence = 0.0;
  std::optional<ImagePreprocessingConfig> preprocessing;
  bool enable_table_detection = false;
  double table_min_confidence = 0.0;
  std::int32_t table_column_threshold = 0;
  double table_row_threshold_ratio = 0.0;
  bool use_cache = false;
  bool classify_use_pre_adapted_templates = false;
  bool language_model_ngram_on = false;
  bool tessedit_dont_blkrej_good_wds = false;
  bool tessedit_dont_rowrej_good_wds = false;
  bool tessedit_enable_dict_correction = false;
  std::string tessedit_char_whitelist;
  std::string tessedit_char_blacklist;
  bool tessedit_use_primary_params_model = false;
  bool textord_space_size_is_variable = false;
  bool thresholding_method = false;

  friend bool operator==(const TesseractConfig&, const TesseractConfig&) = default;
};

struct OcrElementConfig {
  enum class MinLevel : std::uint8_t { Word = 0, Line = 1, Block = 2, Page = 3 };
  bool include_elements = false;
  MinLevel min_level = MinLevel::Word;
  double min_confidence = 0.0;
  bool build_hierarchy = false;

  friend bool operator==(const OcrElementConfig&, const OcrElementConfig&) = default;
};

// Text-quality thresholds (counts and ratios).
struct OcrQualityThresholds {
  std::uint64_t min_total_non_whitespace = 0;
  double min_non_whitespace_per_page = 0.0;
  std::uint64_t min_meaningful_word_len = 0;
  std::uint64_t min_meaningful_words = 0;
  double min_alnum_ratio = 0.0;
  std::uint64_t min_garbage_chars = 0;
  double max_fragmented_word_ratio = 0.0;
  double critical_fragmented_word_ratio = 0.0;
  double max_ocr_output_fragmented_word_ratio = 0.0;
  double min_ocr_mean_confidence = 0.0;
  std::uint64_t min_words_for_ocr_output_check = 0;
  double max_ocr_output_dict_invalid_word_ratio = 0.0;
  double min_avg_word_length = 0.0;
  std::uint64_t min_words_for_avg_length_check = 0;
  double min_consecutive_repeat_ratio = 0.0;
  std::uint64_t min_words_for_repeat_check = 0;
  std::uint64_t substantive_min_chars = 0;
  std::uint64_t non_text_min_chars = 0;
  double alnum_ws_ratio_threshold = 0.0;
  double pipeline_min_quality = 0.0;
  double min_undecodable_ratio = 0.0;
  bool enable_provenance_ocr_routing = false;
  double min_provenance_fallback_ratio = 0.0;

  friend bool operator==(const OcrQualityThresholds&, const OcrQualityThresholds&) = default;
};

struct OcrPipelineStage {
  std::string backend;
  std::uint32_t priority = 0;
  std::optional<std::vector<std::string>> language;
  std::optional<TesseractConfig> tesseract_config;
  std::optional<tamrel::json::Value> paddle_ocr_config;
  std::optional<LlmConfig> vlm_config;
  std::optional<tamrel::json::Value> backend_options;

  friend bool operator==(const OcrPipelineStage&, const OcrPipelineStage&) = default;
};

struct OcrPipelineConfig {
  std::vector<OcrPipelineStage> stages;
  OcrQualityThresholds quality_thresholds;

  friend bool operator==(const OcrPipelineConfig&, const OcrPipelineConfig&) = default;
};

// When a vision-language model takes over from OCR; tagged by `mode`.
struct VlmFallback {
  struct Disabled {
    friend bool operator==(const Disabled&, const Disabled&) = default;
  };
  struct OnLowQuality {
    double quality_threshold = 0.0;
    friend bool operator==(const OnLowQuality&, const OnLowQuality&) = default;
  };
  struct Always {
    friend bool operator==(const Always&, const Always&) = default;
  };

  std::variant<Disabled, OnLowQuality, Always> mode;

  friend bool operator==(const VlmFallback&, const VlmFallback&) = default;
};

struct OcrConfig {
  bool enabled = false;
  std::string backend;
  std::vector<std::string> language;
  std::optional<TesseractConfig> tesseract_config;
  std::optional<OutputFormat> output_format;
  std::optional<tamrel::json::Value> paddle_ocr_config;
  std::optional<tamrel::json::Value> backend_options;
  std::optional<OcrElementConfig> element_config;
  std::optional<OcrQualityThresholds> quality_thresholds;
  std::optional<OcrPipelineConfig> pipeline;
  bool auto_rotate = false;
  VlmFallback vlm_fallback;
  std::optional<LlmConfig> vlm_config;
  std::optional<std::string> vlm_prompt;
  std::optional<std::filesystem::path> tessdata_path;
  // In-memory language data by file name; never encoded, hashed separately into cache keys.
  std::optional<std::map<std::string, std::vector<std::uint8_t>>> tessdata;

  friend bool operator==(const OcrConfig&, const OcrConfig&) = default;
};

}  // namespace morvane
