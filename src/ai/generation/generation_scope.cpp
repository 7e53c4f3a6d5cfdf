#include "ai/generation/generation_scope.h"

#include <algorithm>
#include <cctype>

#include "base/hash.h"

namespace tamrel::ai {
namespace {

bool is_hex_digit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

std::string derive_generation_request_key(const GenerationScope& scope, std::string_view stage,
                                          std::optional<std::string_view> key) {
  if (key && key->size() == 64 && std::ranges::all_of(*key, is_hex_digit)) {
    std::string lowered(*key);
    std::ranges::transform(lowered, lowered.begin(),
                           [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return lowered;
  }
  std::string text = "generation-logical-task-v1|";
  text.append(scope.operation_id).append("|").append(stage).append("|");
  text.append(key ? *key : std::string_view("stage-default"));
  return sha256_hex(text);
}

std::string logical_task_key(std::string_view stage, std::string_view request_key) {
  std::string key(stage);
  key.append(":").append(request_key);
  return key;
}

}  // namespace tamrel::ai
