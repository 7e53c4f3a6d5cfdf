// Language-model options of the extraction configuration: LlmConfig with its nested connection
// records, and the option records of the AI tasks that hold one (structured extraction, entity
// recognition, redaction, summarisation, translation, page and chunk classification, captioning).
// This library runs none of those tasks; the records are carried, copied, compared and encoded.
//
// Plain values: copies are deep; any thread may read a shared instance.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "base/json/value.h"

namespace morvane {

// One custom provider of LlmConfig::providers.
struct LlmProviderConfig {
  std::string name;
  std::string base_url;
  std::optional<std::string> auth_header;
  std::vector<std::string> model_prefixes;

  friend bool operator==(const LlmProviderConfig&, const LlmProviderConfig&) = default;
};

// Response cache of a language-model client.
struct LlmCacheConfig {
  std::optional<std::uint64_t> max_entries;
  std::optional<std::uint64_t> ttl_seconds;
  std::optional<std::string> backend;
  // Ordered maps: equal configurations then encode to equal bytes.
  std::optional<std::map<std::string, std::string>> backend_config;

  friend bool operator==(const LlmCacheConfig&, const LlmCacheConfig&) = default;
};

// Spending limits.
struct LlmBudgetConfig {
  std::optional<double> global_limit;
  std::optional<std::map<std::string, double>> model_limits;
  std::optional<std::string> enforcement;

  friend bool operator==(const LlmBudgetConfig&, const LlmBudgetConfig&) = default;
};

// Request and token rates.
struct LlmRateLimitConfig {
  std::optional<std::uint32_t> rpm;
  std::optional<std::uint64_t> tpm;
  std::optional<std::uint64_t> window_seconds;

  friend bool operator==(const LlmRateLimitConfig&, const LlmRateLimitConfig&) = default;
};

struct BedrockConfig {
  std::optional<std::string> region;
  std::optional<std::string> cross_region_prefix;
  std::optional<std::string> access_key_id;
  std::optional<std::string> secret_access_key;
  std::optional<std::string> session_token;

  friend bool operator==(const BedrockConfig&, const BedrockConfig&) = default;
};

// How a client obtains credentials; tagged by `type`.
struct CredentialProviderConfig {
  struct AzureAd {
    std::string tenant_id;
    std::string client_id;
    std::string client_secret;
    std::optional<std::string> scope;
    friend bool operator==(const AzureAd&, const AzureAd&) = default;
  };
  struct VertexOauth2 {
    std::string service_account_key_file;
    std::optional<std::string> scope;
    friend bool operator==(const VertexOauth2&, const VertexOauth2&) = default;
  };
  struct VertexAdc {
    std::optional<std::string> scope;
    friend bool operator==(const VertexAdc&, const VertexAdc&) = default;
  };
  struct BedrockWebIdentity {
    std::string role_arn;
    std::string token_file;
    std::optional<std::string> session_name;
    std::optional<std::string> region;
    friend bool operator==(const BedrockWebIdentity&, const BedrockWebIdentity&) = default;
  };

  std::variant<AzureAd, VertexOauth2, VertexAdc, BedrockWebIdentity> kind;

  friend bool operator==(const CredentialProviderConfig&, const CredentialProviderConfig&) = default;
};

struct LlmConfig {
  std::string model;
  std::optional<std::string> api_key;
  std::optional<std::string> base_url;
  std::optional<std::uint64_t> timeout_secs;
  std::optional<std::uint32_t> max_retries;
  std::optional<double> temperature;
  std::optional<std::uint64_t> max_tokens;
  std::optional<double> top_p;
  std::optional<std::vector<std::string>> stop;
  std::optional<std::int64_t> seed;
  std::optional<double> presence_penalty;
  std::optional<double> frequency_penalty;
  std::optional<std::string> reasoning_effort;
  std::optional<tamrel::json::Value> extra_body;
  std::optional<bool> load_env;
  std::optional<std::map<std::string, std::string>> headers;
  std::optional<std::vector<LlmProviderConfig>> providers;
  std::optional<LlmCacheConfig> cache;
  std::optional<LlmBudgetConfig> budget;
  std::optional<LlmRateLimitConfig> rate_limit;
  std::optional<bool> cost_tracking;
  std::optional<bool> tracing;
  std::optional<std::uint64_t> cooldown_secs;
  std::optional<std::uint64_t> health_check_secs;
  std::optional<BedrockConfig> bedrock;
  std::optional<CredentialProviderConfig> credential_provider;
  std::optional<std::uint64_t> max_concurrency;

  friend bool operator==(const LlmConfig&, const LlmConfig&) = default;
};

// A category of named entities: one of the built-in ones, or a custom label.
struct EntityCategory {
  enum class Kind : std::uint8_t {
    Person,
    Organization,
    Location,
    Date,
    Time,
    Money,
    Percent,
    Email,
    Phone,
    Url,
    Custom,
  };
  Kind kind = Kind::Person;
  std::string custom_label;  // only for Custom

  friend bool operator==(const EntityCategory&, const EntityCategory&) = default;
};

// A category of personal data: one of the built-in ones, or a custom label.
struct PiiCategory {
  enum class Kind : std::uint8_t {
    Email,
    Phone,
    Ssn,
    CreditCard,
    PostalCode,
    IpAddress,
    Iban,
    SwiftBic,
    DateOfBirth,
    Person,
    Organization,
    Location,
    Custom,
  };
  Kind kind = Kind::Email;
  std::string custom_label;  // only for Custom

  friend bool operator==(const PiiCategory&, const PiiCategory&) = default;
  // Sets iterate built-in categories in declaration order, then custom labels by byte order.
  friend auto operator<=>(const PiiCategory&, const PiiCategory&) = default;
};

struct StructuredExtractionConfig {
  tamrel::json::Value schema;  // the output schema
  std::string schema_name;
  std::optional<std::string> schema_description;
  bool strict = false;
  std::optional<std::string> prompt;
  LlmConfig llm;

  friend bool operator==(const StructuredExtractionConfig&,
                         const StructuredExtractionConfig&) = default;
};

struct NerConfig {
  enum class Backend : std::uint8_t { Onnx = 0, Llm = 1 };
  Backend backend = Backend::Onnx;
  std::vector<EntityCategory> categories;
  std::optional<std::string> model;
  std::optional<LlmConfig> llm;
  std::vector<std::string> custom_labels;

  friend bool operator==(const NerConfig&, const NerConfig&) = default;
};

struct RedactionCustomTerm {
  std::string label;
  std::string value;
  bool case_sensitive = false;
  friend bool operator==(const RedactionCustomTerm&, const RedactionCustomTerm&) = default;
};

struct RedactionCustomPattern {
  std::string label;
  std::string pattern;
  bool case_sensitive = false;
  friend bool operator==(const RedactionCustomPattern&, const RedactionCustomPattern&) = default;
};

struct RedactionConfig {
  enum class Strategy : std::uint8_t { Mask = 0, Hash = 1, TokenReplace = 2, Drop = 3 };
  std::set<PiiCategory> categories;
  Strategy strategy = Strategy::Mask;
  std::optional<NerConfig> ner;
  bool preserve_offsets = false;
  std::vector<RedactionCustomTerm> custom_terms;
  std::vector<RedactionCustomPattern> custom_patterns;

  friend bool operator==(const RedactionConfig&, const RedactionConfig&) = default;
};

struct SummarizationConfig {
  enum class Strategy : std::uint8_t { Extractive = 0, Abstractive = 1 };
  Strategy strategy = Strategy::Extractive;
  std::optional<std::uint32_t> max_tokens;
  std::optional<LlmConfig> llm;

  friend bool operator==(const SummarizationConfig&, const SummarizationConfig&) = default;
};

struct TranslationConfig {
  std::string target_lang;
  std::optional<std::string> source_lang;
  bool preserve_markup = false;
  LlmConfig llm;

  friend bool operator==(const TranslationConfig&, const TranslationConfig&) = default;
};

struct PageClassificationConfig {
  std::optional<std::string> prompt_template;
  std::vector<std::string> labels;
  bool multi_label = false;
  LlmConfig llm;

  friend bool operator==(const PageClassificationConfig&, const PageClassificationConfig&) = default;
};

struct LabelDefinition {
  std::string label;
  std::string description;
  friend bool operator==(const LabelDefinition&, const LabelDefinition&) = default;
};

struct ChunkClassificationConfig {
  std::optional<std::string> prompt_template;
  std::vector<LabelDefinition> definitions;
  LlmConfig llm;
  std::uint64_t batch_size = 0;
  std::uint64_t max_concurrency = 0;

  friend bool operator==(const ChunkClassificationConfig&,
                         const ChunkClassificationConfig&) = default;
};

struct CaptioningConfig {
  LlmConfig llm;
  std::optional<std::string> prompt;
  std::uint32_t min_image_area = 0;

  friend bool operator==(const CaptioningConfig&, const CaptioningConfig&) = default;
};

}  // namespace morvane
