// The TypeScript signature of each registered command: the type of its invoke argument object
// (one member per argument the arm extracts, `libraryGeneration` left to the front end's
// invoke) and the type of its result, written from the same descriptions the arm decodes and
// encodes with. Arms record their signature as they are registered (command_arms.h); the
// build-time generator of the front end's command types reads them.
//
// Filled on the wiring thread with the arm registry; read-only afterwards.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "base/json/typescript_declarations.h"
#include "ipc/dispatch/argument_extraction.h"

namespace tamrel {

struct CommandSignature {
  std::string arguments;  // "{ deckId: string; input: OpenDeckInput }", or "Record<string, never>"
  std::string result;     // "DeckSummaryDto", "null", "unknown", …
};

// Writes a command's signature, declaring the named types it uses.
using CommandSignatureWriter = std::function<CommandSignature(json::TypeScriptDeclarations&)>;

class CommandSignatureCatalog {
 public:
  void declare(std::string_view command, CommandSignatureWriter writer);
  // The writer of `command`; null when its arm declared none.
  [[nodiscard]] const CommandSignatureWriter* of_command(std::string_view command) const;
  [[nodiscard]] std::size_t size() const { return writers_.size(); }

 private:
  std::map<std::string, CommandSignatureWriter, std::less<>> writers_;
};

namespace signature_detail {

// The member a parameter adds to the argument object: only arguments do.
template <class P>
void add_member(json::TypeScriptDeclarations&, std::string&, const P&) {}
template <class T>
void add_member(json::TypeScriptDeclarations& declarations, std::string& members,
                const ArgumentParameter<T>& parameter) {
  if (!members.empty()) members += "; ";
  members += json::typescript_detail::property_name(parameter.key);
  members += IsOptional<T>::value ? "?: " : ": ";
  members += declarations.type_of<T>();
}

inline std::string argument_object(std::string members) {
  return members.empty() ? std::string("Record<string, never>") : "{ " + members + " }";
}

template <class Outcome>
struct OutcomeValue {
  using type = void;
};
template <class T, class E>
struct OutcomeValue<std::expected<T, E>> {
  using type = T;
};

}  // namespace signature_detail

// The signature of an arm that extracts `parameters` (and, first, `Input` under `input` when
// it is not void) and whose operation answers `Outcome`.
template <class Input, class Outcome, class... Parameters>
CommandSignatureWriter command_signature(std::string_view input_key, Parameters... parameters) {
  return [input_key, parameters = std::make_tuple(std::move(parameters)...)](
             json::TypeScriptDeclarations& declarations) {
    std::string members;
    if constexpr (!std::is_void_v<Input>) {
      signature_detail::add_member(declarations, members, ArgumentParameter<Input>{input_key});
    }
    std::apply([&](const auto&... parameter) { (signature_detail::add_member(declarations, members, parameter), ...); },
               parameters);
    using Value = typename signature_detail::OutcomeValue<std::remove_cvref_t<Outcome>>::type;
    return CommandSignature{signature_detail::argument_object(std::move(members)), declarations.type_of<Value>()};
  };
}

}  // namespace tamrel
