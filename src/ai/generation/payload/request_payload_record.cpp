#include "ai/generation/payload/request_payload_record.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "base/hash.h"
#include "base/json/text_reader.h"
#include "base/json/writer.h"
#include "base/utf8.h"

namespace tamrel::ai {
namespace {

constexpr std::string_view kSchemaTag = "tamrel-output-schema";
constexpr std::string_view kKnowledgeTag = "tamrel-knowledge";

struct BlockMeasure {
  std::string_view member;
  std::string_view tag;
};
// The blocks always measured, in the record's order.
constexpr std::array<BlockMeasure, 7> kUserBlocks = {{
    {"sourceEvidence", "evidence-catalog"},
    {"sourceWindow", "tamrel-source-window"},
    {"collectionDigest", "collection-digest"},
    {"learningPlan", "tamrel-learning-plan"},
    {"outline", "tamrel-global-outline"},
    {"repairDraft", "invalid-guide-candidate"},
    {"repairTargets", "repair-targets"},
}};

constexpr std::string_view kEstimateBasis =
    "conservative UTF-8 bytes/2; excludes provider image/chat/schema tokenization";

struct MessageTexts {
  std::string system;
  std::string user;
  std::uint64_t image_count = 0;
  std::uint64_t image_url_bytes = 0;
};

void append_content(const json::Value* content, std::string& destination, MessageTexts& texts) {
  if (content == nullptr) return;
  if (const std::string* text = content->if_string()) {
    destination.append(*text);
    return;
  }
  const json::Array* parts = content->if_array();
  if (parts == nullptr) return;
  for (const json::Value& part : *parts) {
    if (const json::Value* text = part.find("text"); text != nullptr && text->is_string()) {
      destination.append(text->as_string());
    }
    if (const json::Value* image = part.find("image_url")) {
      if (const json::Value* url = image->find("url"); url != nullptr && url->is_string()) {
        ++texts.image_count;
        texts.image_url_bytes += url->as_string().size();
      }
    }
  }
}

MessageTexts read_message_texts(const json::Value& body) {
  MessageTexts texts;
  const json::Value* messages = body.find("messages");
  const json::Array* list = messages != nullptr ? messages->if_array() : nullptr;
  if (list == nullptr) return texts;
  for (const json::Value& message : *list) {
    const json::Value* role = message.find("role");
    const bool system = role != nullptr && role->is_string() && role->as_string() == "system";
    append_content(message.find("content"), system ? texts.system : texts.user, texts);
  }
  return texts;
}

std::uint64_t measure(const json::Value* value) {
  if (value == nullptr || value->is_null()) return 0;
  return json::write(*value).size();
}

bool is_identity_string(const json::Value& value) {
  const std::string* text = value.if_string();
  if (text == nullptr || (text->size() != 32 && text->size() != 64)) return false;
  return std::ranges::all_of(*text, [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  });
}

// S': the system text with its schema block's content replaced by the redacted compact schema.
std::string rewritten_system_text(const std::string& system) {
  const std::string open = "<" + std::string(kSchemaTag) + ">";
  const std::string close = "</" + std::string(kSchemaTag) + ">";
  const std::size_t open_at = system.find(open);
  if (open_at == std::string::npos) return system;
  const std::size_t close_at = system.find(close, open_at + open.size());
  if (close_at == std::string::npos) return system;
  const std::string_view content =
      utf8::trim_white_space(std::string_view(system).substr(open_at + open.size(), close_at - open_at - open.size()));
  auto schema = json::parse(content);
  if (!schema) return system;
  std::string rewritten = system.substr(0, open_at);
  rewritten.append(open).append(json::write(redact_native_identities(*schema))).append(close);
  rewritten.append(system.substr(close_at + close.size()));
  return rewritten;
}

std::string contract_fingerprint(const json::Value& body, const std::string& system) {
  const json::Object* members = body.if_object();
  const json::Value contract = members != nullptr ? collect_contract_members(*members) : json::Value();
  std::string input = "[";
  json::append_string(input, rewritten_system_text(system));
  input.push_back(',');
  json::append_value(input, contract);
  input.push_back(']');
  return sha256_hex(input);
}

std::uint64_t block_bytes(std::string_view text, std::string_view tag) {
  const auto content = tagged_block_content(text, tag);
  return content ? content->size() : 0;
}

std::uint64_t saturating_difference(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : 0; }

}  // namespace

std::optional<std::string_view> tagged_block_content(std::string_view text, std::string_view tag) {
  std::string open = "<";
  open.append(tag).append(">");
  std::string close = "</";
  close.append(tag).append(">");
  const std::size_t open_at = text.find(open);
  if (open_at == std::string_view::npos) return std::nullopt;
  const std::size_t content_at = open_at + open.size();
  const std::size_t close_at = text.find(close, content_at);
  if (close_at == std::string_view::npos) return std::nullopt;
  return utf8::trim_white_space(text.substr(content_at, close_at - content_at));
}

std::optional<json::Value> redact_identity_enum(const json::Value& value) {
  const json::Array* values = value.if_array();
  if (values == nullptr || values->empty() || !std::ranges::all_of(*values, is_identity_string)) return std::nullopt;
  std::map<std::string_view, std::uint64_t> ordinals;
  json::Array shapes;
  shapes.reserve(values->size());
  for (const json::Value& identity : *values) {
    const std::string& text = identity.as_string();
    const auto entry = ordinals.try_emplace(text, ordinals.size()).first;
    json::Object shape;
    shape.append_unchecked("nativeIdentityBytes", json::Value::from_u64(text.size()));
    shape.append_unchecked("ordinal", json::Value::from_u64(entry->second));
    shapes.emplace_back(std::move(shape));
  }
  return json::Value(std::move(shapes));
}

json::Value redact_native_identities(const json::Value& value) {
  if (const json::Array* values = value.if_array()) {
    json::Array copy;
    copy.reserve(values->size());
    for (const json::Value& element : *values) copy.push_back(redact_native_identities(element));
    return json::Value(std::move(copy));
  }
  if (const json::Object* members = value.if_object()) {
    json::Object copy;
    copy.reserve(members->size());
    for (const auto& [name, member] : *members) {
      std::optional<json::Value> shapes = name == "enum" ? redact_identity_enum(member) : std::nullopt;
      copy.append_unchecked(name, shapes ? std::move(*shapes) : redact_native_identities(member));
    }
    return json::Value(std::move(copy));
  }
  return value;
}

json::Value collect_contract_members(const json::Object& body) {
  std::vector<std::pair<std::string_view, const json::Value*>> members;
  for (const auto& [name, value] : body) {
    if (name == "messages" || name == "input" || name == "session_id") continue;
    members.emplace_back(name, &value);
  }
  std::ranges::stable_sort(members, [](const auto& a, const auto& b) { return a.first < b.first; });
  json::Object contract;
  contract.reserve(members.size());
  for (const auto& [name, value] : members) contract.append_unchecked(std::string(name), redact_native_identities(*value));
  return json::Value(std::move(contract));
}

json::Value build_request_payload_record(const json::Value& body) {
  const MessageTexts texts = read_message_texts(body);
  const std::string wire = json::write(body);
  const std::uint64_t schema_bytes = block_bytes(texts.system, kSchemaTag);

  json::Object parts;
  std::uint64_t measured = 0;
  const auto add_part = [&](std::string_view name, std::uint64_t bytes) {
    parts.append_unchecked(std::string(name), json::Value::from_u64(bytes));
    measured += bytes;
  };
  if (const auto knowledge_text = tagged_block_content(texts.user, kKnowledgeTag)) {
    if (auto knowledge = json::parse(*knowledge_text)) {
      const json::Value* preparation = knowledge->find("preparation");
      add_part("knowledgeUnits", measure(knowledge->find("units")));
      add_part("groundingEvidence", measure(knowledge->find("evidence")));
      add_part("structuralEvidence", measure(preparation != nullptr ? preparation->find("evidenceStructures") : nullptr));
    }
  }
  for (const BlockMeasure& block : kUserBlocks) add_part(block.member, block_bytes(texts.user, block.tag));
  if (const json::Value* input = body.find("input")) {
    std::uint64_t bytes = 0;
    std::uint64_t count = 0;
    if (const std::string* text = input->if_string()) {
      bytes = text->size();
      count = 1;
    } else if (const json::Array* inputs = input->if_array(); inputs != nullptr && !inputs->empty()) {
      for (const json::Value& element : *inputs) {
        if (const std::string* text = element.if_string()) bytes += text->size();
      }
      count = inputs->size();
    }
    add_part("embeddingInput", bytes);
    add_part("embeddingInputCount", count);
  }
  parts.append_unchecked("otherUserText", saturating_difference(texts.user.size(), measured));

  json::Object record;
  record.append_unchecked("schemaVersion", 1);
  record.append_unchecked("requestContractFingerprint", contract_fingerprint(body, texts.system));
  record.append_unchecked("wireRequestHash", sha256_hex(wire));
  record.append_unchecked("serializedRequestBytes", wire.size());
  record.append_unchecked("systemInstructionBytes", saturating_difference(texts.system.size(), schema_bytes));
  record.append_unchecked("embeddedSchemaBytes", schema_bytes);
  record.append_unchecked("wireSchemaBytes", measure(body.find("response_format")) + measure(body.find("tools")));
  record.append_unchecked("userTextBytes", texts.user.size());
  record.append_unchecked("userParts", json::Value(std::move(parts)));
  record.append_unchecked("imageUrlBytes", texts.image_url_bytes);
  record.append_unchecked("imageCount", texts.image_count);
  record.append_unchecked("textTokenEstimate", (texts.system.size() + texts.user.size() + 1) / 2);
  record.append_unchecked("textTokenEstimateBasis", kEstimateBasis);
  return json::Value(std::move(record));
}

}  // namespace tamrel::ai
