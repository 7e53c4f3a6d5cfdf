// Chunking options of the extraction configuration and the embedding-model records they can
// hold. This library does not chunk or embed: a configuration with chunking only earns a
// processing warning. The records are carried, copied, compared and encoded.
//
// Plain values: copies are deep; any thread may read a shared instance.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "morvane/core/config/ai_config.h"

namespace morvane {

// Execution provider and device for local model inference.
struct AccelerationConfig {
  enum class Provider : std::uint8_t { Auto = 0, Cpu = 1, Coreml = 2, Cuda = 3, Tensorrt = 4 };
  Provider provider = Provider::Auto;
  std::uint32_t device_id = 0;

  friend bool operator==(const AccelerationConfig&, const AccelerationConfig&) = default;
};

// The model of a dense embedding; tagged by `type`.
struct DenseModelSource {
  struct Preset {
    std::string name;
    friend bool operator==(const Preset&, const Preset&) = default;
  };
  struct Custom {
    std::string model_id;
    std::uint64_t dimensions = 0;
    friend bool operator==(const Custom&, const Custom&) = default;
  };
  struct Llm {
    LlmConfig llm;
    friend bool operator==(const Llm&, const Llm&) = default;
  };
  struct Plugin {
    std::string name;
    friend bool operator==(const Plugin&, const Plugin&) = default;
  };

  std::variant<Preset, Custom, Llm, Plugin> kind;

  friend bool operator==(const DenseModelSource&, const DenseModelSource&) = default;
};

// The model of a sparse or late-interaction embedding; tagged by `type`.
struct LocalModelSource {
  struct Preset {
    std::string name;
    friend bool operator==(const Preset&, const Preset&) = default;
  };
  struct Custom {
    std::string model_id;
    std::optional<std::string> model_file;
    std::vector<std::string> additional_files;
    std::optional<std::int64_t> max_length;
    friend bool operator==(const Custom&, const Custom&) = default;
  };
  struct Plugin {
    std::string name;
    friend bool operator==(const Plugin&, const Plugin&) = default;
  };

  std::variant<Preset, Custom, Plugin> kind;

  friend bool operator==(const LocalModelSource&, const LocalModelSource&) = default;
};

struct DenseEmbeddingConfig {
  DenseModelSource model;
  bool normalize = false;
  std::uint64_t batch_size = 0;
  bool show_download_progress = false;
  std::optional<std::filesystem::path> cache_dir;
  std::optional<AccelerationConfig> acceleration;
  std::optional<std::uint64_t> max_embed_duration_secs;
  std::optional<std::uint64_t> max_sequence_length;

  friend bool operator==(const DenseEmbeddingConfig&, const DenseEmbeddingConfig&) = default;
};

struct SparseEmbeddingConfig {
  LocalModelSource model;
  std::uint64_t batch_size = 0;
  std::uint64_t max_length = 0;
  bool show_download_progress = false;
  std::optional<std::filesystem::path> cache_dir;
  std::optional<AccelerationConfig> acceleration;
  std::optional<std::uint64_t> max_embed_duration_secs;

  friend bool operator==(const SparseEmbeddingConfig&, const SparseEmbeddingConfig&) = default;
};

struct LateInteractionConfig {
  LocalModelSource model;
  std::uint64_t batch_size = 0;
  std::uint64_t max_length = 0;
  std::uint64_t query_max_length = 0;
  bool show_download_progress = false;
  std::optional<std::filesystem::path> cache_dir;
  std::optional<AccelerationConfig> acceleration;
  std::optional<std::uint64_t> max_embed_duration_secs;

  friend bool operator==(const LateInteractionConfig&, const LateInteractionConfig&) = default;
};

// How chunk sizes are measured; "characters" is the only kind.
struct ChunkSizing {
  enum class Type : std::uint8_t { Characters };
  Type type = Type::Characters;
  friend bool operator==(const ChunkSizing&, const ChunkSizing&) = default;
};

struct ChunkingConfig {
  enum class ChunkerType : std::uint8_t { Text = 0, Markdown = 1, Yaml = 2, Semantic = 3 };
  enum class TableChunking : std::uint8_t { Split, RepeatHeader };
  enum class BreadcrumbTarget : std::uint8_t { Content, Metadata };

  std::uint64_t max_chars = 0;
  std::uint64_t max_overlap = 0;
  bool trim = false;
  ChunkerType chunker_type = ChunkerType::Text;
  std::optional<DenseEmbeddingConfig> embedding;
  std::optional<SparseEmbeddingConfig> sparse_embedding;
  std::optional<LateInteractionConfig> late_interaction;
  std::optional<std::string> preset;
  ChunkSizing sizing;
  bool prepend_heading_context = false;
  std::optional<float> topic_threshold;
  TableChunking table_chunking = TableChunking::Split;
  BreadcrumbTarget breadcrumb_target = BreadcrumbTarget::Content;

  friend bool operator==(const ChunkingConfig&, const ChunkingConfig&) = default;
};

}  // namespace morvane
