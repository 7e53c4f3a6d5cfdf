// Small builders shared by the rich-content tests: JSON from text, and documents from one
// paragraph or a list of blocks.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/command_error.h"
#include "base/json/text_reader.h"
#include "base/json/value.h"

namespace tamrel::cards::testing {

inline json::Value parse_json(std::string_view text) {
  auto value = json::parse(text);
  EXPECT_TRUE(value.has_value()) << text;
  return value ? std::move(*value) : json::Value();
}

// {"type":"doc","content":[BLOCKS]} with BLOCKS written as JSON text.
inline json::Value doc_of(std::string_view blocks) {
  return parse_json(std::string(R"({"type":"doc","content":[)") + std::string(blocks) + "]}");
}

inline std::string paragraph(std::string_view text) {
  return std::string(R"({"type":"paragraph","content":[{"type":"text","text":")") + std::string(text) + "\"}]}";
}

// "ok" for success, else "code|message".
template <class T>
std::string outcome(const Result<T>& result) {
  if (result) return "ok";
  return result.error().code + "|" + result.error().message;
}

}  // namespace tamrel::cards::testing
