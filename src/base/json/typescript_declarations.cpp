#include "base/json/typescript_declarations.h"

#include "base/json/writer.h"

namespace tamrel::json {
namespace typescript_detail {

std::string property_name(std::string_view name) {
  bool identifier = !name.empty() && !(name.front() >= '0' && name.front() <= '9');
  for (char c : name) {
    identifier = identifier && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                c == '_' || c == '$');
  }
  return identifier ? std::string(name) : string_literal(name);
}

std::string string_literal(std::string_view text) {
  // A JSON string literal is a valid TypeScript string literal.
  std::string out;
  append_string(out, text);
  return out;
}

std::string nullable(const std::string& type) {
  if (type == "null" || type == "unknown" || type == "JsonValue") return type;
  if (type.ends_with(" | null")) return type;
  return type + " | null";
}

}  // namespace typescript_detail

std::pair<std::string, bool> TypeScriptDeclarations::reserve(std::string_view name, const void* identity) {
  if (auto known = names_.find(identity); known != names_.end()) return {known->second, false};
  std::string base = name.empty() ? std::string("Unnamed") : std::string(name);
  std::string chosen = base;
  for (int n = 2; declared_.contains(chosen); ++n) chosen = base + std::to_string(n);
  declared_.emplace(chosen, Entry{identity, {}});
  names_.emplace(identity, chosen);
  order_.push_back(chosen);
  return {chosen, true};
}

void TypeScriptDeclarations::define(const std::string& name, std::string declaration) {
  declared_.find(name)->second.declaration = std::move(declaration);
}

std::string TypeScriptDeclarations::text() const {
  std::string out;
  for (const std::string& name : order_) {
    out += declared_.find(name)->second.declaration;
    out += '\n';
  }
  return out;
}

}  // namespace tamrel::json
