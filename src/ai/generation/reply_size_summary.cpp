#include "ai/generation/reply_size_summary.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "base/json/text_reader.h"
#include "base/json/writer.h"

namespace tamrel::ai {
namespace {

using MemberSizes = std::array<std::optional<std::uint64_t>, kReplySizeMembers.size()>;

// The string at /choices/0/message/content, or null.
const std::string* visible_content(const json::Value& reply) {
  const json::Value* choices = reply.find("choices");
  const json::Array* list = choices == nullptr ? nullptr : choices->if_array();
  if (list == nullptr || list->empty()) return nullptr;
  const json::Value* message = list->front().find("message");
  const json::Value* content = message == nullptr ? nullptr : message->find("content");
  return content == nullptr ? nullptr : content->if_string();
}

int member_index(std::string_view key) {
  for (std::size_t i = 0; i < kReplySizeMembers.size(); ++i) {
    if (kReplySizeMembers[i] == key) return static_cast<int>(i);
  }
  return -1;
}

// Reads `content` as one JSON text whose value is an object, and measures the known members it
// holds; nullopt when the text is not one JSON value (by the shared reader's rules, its depth
// limit included) or the value is not an object. Only the known members are built as values:
// every other member is checked by the reader and skipped. A key given twice counts with its
// last value, as reading the object would keep it.
std::optional<MemberSizes> measure_members(std::string_view content) {
  json::TextReader reader(content);
  if (reader.peek_non_ws() != '{' || !reader.enter()) return std::nullopt;
  MemberSizes sizes;
  std::string scratch;
  std::string text;  // one buffer for every member's compact text
  bool first = true;
  while (true) {
    bool has = false;
    std::string_view key;
    if (!reader.object_next_key(first, has, scratch, key)) return std::nullopt;
    if (!has) break;
    const int index = member_index(key);
    if (!reader.object_colon()) return std::nullopt;
    if (index < 0) {
      if (!reader.skip_value()) return std::nullopt;
      continue;
    }
    json::Value member;
    if (!reader.parse_value(member)) return std::nullopt;
    text.clear();
    if (!member.is_null()) json::append_value(text, member);
    sizes[static_cast<std::size_t>(index)] = text.size();
  }
  reader.leave();
  if (!reader.end_map() || !reader.finish()) return std::nullopt;
  return sizes;
}

}  // namespace

json::Value build_reply_size_summary(const json::Value& reply) {
  json::Object summary;
  const std::string* content = visible_content(reply);
  summary.append_unchecked("visibleContentBytes", json::Value::from_u64(content == nullptr ? 0 : content->size()));
  if (content == nullptr) return json::Value(std::move(summary));

  const std::optional<MemberSizes> sizes = measure_members(*content);
  if (!sizes) return json::Value(std::move(summary));
  for (std::size_t i = 0; i < kReplySizeMembers.size(); ++i) {
    if (!(*sizes)[i]) continue;
    summary.append_unchecked(std::string(kReplySizeMembers[i]) + "Bytes", json::Value::from_u64(*(*sizes)[i]));
  }
  return json::Value(std::move(summary));
}

}  // namespace tamrel::ai
