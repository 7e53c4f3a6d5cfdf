// The catalog of command input records: for each record that a registered arm decodes from
// its `input` argument, the record's name in failure texts, its keys in declaration order, the
// commands that take it, and a decoder by the command-input rules that answers the record's
// compact encoding or the decoding message. Arms declare their records as they are registered
// (command_arms.h), so the catalog always matches what the program decodes; conformance tests
// and diagnosis read it.
//
// Filled on the wiring thread with the arm registry; read-only afterwards, from any thread.
#pragma once

#include <expected>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/json/codec.h"

namespace tamrel {

struct InputRecordDeclaration {
  std::string name;                // "OpenEditorDraftInput", as in "struct OpenEditorDraftInput"
  std::vector<std::string> keys;   // the decoded keys in declaration order
  std::vector<std::string> commands;
  // The record decoded by the command-input rules and encoded again, or the decoding message.
  std::function<std::expected<std::string, std::string>(const json::Value&)> decode;
};

namespace input_record_detail {
template <class D>
struct IsRecordDescription : std::false_type {};
template <class T, class... Fields>
struct IsRecordDescription<json::RecordDescription<T, Fields...>> : std::true_type {};
}  // namespace input_record_detail

// Whether T is declared as a record (rather than a list, scalar or enumeration).
template <class T>
concept InputRecord = json::Described<T> &&
                      input_record_detail::IsRecordDescription<std::remove_cvref_t<decltype(json::description_of<T>())>>::value;

template <InputRecord T>
InputRecordDeclaration declare_input_record() {
  using Codec = json::RecordCodec<T>;
  InputRecordDeclaration declaration;
  declaration.name = std::string(Codec::desc.name);
  for (std::string_view key : Codec::names) declaration.keys.emplace_back(key);
  declaration.decode = [](const json::Value& value) -> std::expected<std::string, std::string> {
    auto decoded = json::decode<T>(value, json::command_input_rules);
    if (!decoded) return std::unexpected(decoded.error().message());
    return json::encode(*decoded);
  };
  return declaration;
}

class InputRecordCatalog {
 public:
  // Adds `command` to the record's entry, creating it on first sight.
  void declare(std::string_view command, InputRecordDeclaration declaration);

  // The declaration of the record named `record_name`; null when no arm declared it.
  [[nodiscard]] const InputRecordDeclaration* find(std::string_view record_name) const;
  // The declaration of the input record `command` decodes; null when it declared none.
  [[nodiscard]] const InputRecordDeclaration* of_command(std::string_view command) const;
  [[nodiscard]] std::size_t size() const { return records_.size(); }

 private:
  std::map<std::string, InputRecordDeclaration, std::less<>> records_;
  std::map<std::string, std::string, std::less<>> record_of_command_;
};

}  // namespace tamrel
