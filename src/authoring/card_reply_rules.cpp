#include "authoring/card_reply_rules.h"

#include "base/utf8.h"

namespace tamrel {
namespace {

constexpr const char* kOutputInvalid = "ai_document_output_invalid";

// The decoding message after `lead`, cut at a character boundary.
CommandError off_contract(std::string_view lead, const json::JsonDecodeError& failure) {
  // The message's temporary lives to the end of the full expression that copies its start.
  return CommandError(kOutputInvalid, std::string(lead).append(utf8::prefix_scalars(
                                          failure.message(), CardReplyLimits::decoding_message_characters)));
}

}  // namespace

// Numbers go in through from_u64 and objects are filled member by member: GCC 12 warns falsely
// (maybe-uninitialized) about the integer constructor and the initializer-list form.
json::Value card_text_schema(std::size_t max_characters) {
  json::Object schema;
  schema.insert_or_assign("type", "string");
  schema.insert_or_assign("minLength", json::Value::from_u64(1));
  schema.insert_or_assign("maxLength", json::Value::from_u64(max_characters));
  return schema;
}

json::Value closed_object_schema(json::Array required, json::Object properties) {
  json::Object schema;
  schema.insert_or_assign("type", "object");
  schema.insert_or_assign("additionalProperties", false);
  schema.insert_or_assign("required", std::move(required));
  schema.insert_or_assign("properties", std::move(properties));
  return schema;
}

std::string_view trimmed_prefix(std::string_view text, std::size_t max_characters) {
  return utf8::prefix_scalars(utf8::trim_white_space(text), max_characters);
}

std::string card_task_user_message(std::string_view tag, std::string_view json_text, std::string_view closing) {
  std::string message;
  message.reserve(json_text.size() + 2 * tag.size() + closing.size() + 8);
  message.append("<").append(tag).append(">\n");
  message.append(json_text);
  message.append("\n</").append(tag).append(">\n\n");
  message.append(closing);
  return message;
}

CommandError CardReplyError::cards_off_contract(const json::JsonDecodeError& failure) {
  return off_contract("The provider returned cards that did not match the required contract: ", failure);
}

CommandError CardReplyError::no_usable_cards() {
  return CommandError(kOutputInvalid, "The provider returned no usable cards.");
}

CommandError CardReplyError::question_off_contract(const json::JsonDecodeError& failure) {
  return off_contract("The provider returned a question that did not match the required contract: ", failure);
}

CommandError CardReplyError::empty_or_overlong_question() {
  return CommandError(kOutputInvalid, "The provider returned an empty or overlong question.");
}

}  // namespace tamrel
