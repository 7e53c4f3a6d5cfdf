// The study scope: the material a semantic preparation, search or tutor turn covers — general,
// one deck, document, guide or collection, the whole library, or an explicit selection of up to
// sixteen sources — with its wire form (ScopeWire) and the conversion that checks and
// canonicalises it while a command input is decoded. Pure functions; any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "base/command_error.h"
#include "base/json/codec.h"

namespace tamrel::knowledge {

inline constexpr std::size_t kMaxSelectedStudySources = 16;

enum class ScopeKind { general, deck, document, guide, collection, library, selection };
constexpr auto describe_json(json::For<ScopeKind>) {
  return json::enumeration<ScopeKind>("ScopeKind", {{ScopeKind::general, "general"},
                                                    {ScopeKind::deck, "deck"},
                                                    {ScopeKind::document, "document"},
                                                    {ScopeKind::guide, "guide"},
                                                    {ScopeKind::collection, "collection"},
                                                    {ScopeKind::library, "library"},
                                                    {ScopeKind::selection, "selection"}});
}

// The kinds of one selected source, in the order a selection's members are sorted.
enum class MaterialKind { deck, document, guide, collection };
constexpr auto describe_json(json::For<MaterialKind>) {
  return json::enumeration<MaterialKind>("MaterialKind", {{MaterialKind::deck, "deck"},
                                                          {MaterialKind::document, "document"},
                                                          {MaterialKind::guide, "guide"},
                                                          {MaterialKind::collection, "collection"}});
}

struct MaterialScope {
  MaterialKind kind = MaterialKind::deck;
  std::string id;
  friend bool operator==(const MaterialScope&, const MaterialScope&) = default;
};
constexpr auto describe_json(json::For<MaterialScope>) {
  return json::record<MaterialScope>("MaterialScope", json::required("kind", &MaterialScope::kind),
                                     json::required("id", &MaterialScope::id));
}

// The scope as the front end sends it.
struct ScopeWire {
  ScopeKind kind = ScopeKind::general;
  std::optional<std::string> id;
  std::vector<MaterialScope> members;
  friend bool operator==(const ScopeWire&, const ScopeWire&) = default;
};
constexpr auto describe_json(json::For<ScopeWire>) {
  return json::record<ScopeWire>("ScopeWire", json::required("kind", &ScopeWire::kind),
                                 json::optional("id", &ScopeWire::id), json::defaulted("members", &ScopeWire::members));
}

// A checked scope: a selection's members sorted by (kind, identifier bytes), and a selection of
// one source collapsed to that source's own scope.
struct StudyScope {
  ScopeKind kind = ScopeKind::general;
  std::optional<std::string> id;
  std::vector<MaterialScope> members;
  friend bool operator==(const StudyScope&, const StudyScope&) = default;
};

// A selection: no identifier, 1 to 16 members strictly increasing in (kind, identifier), each
// identifier 32 hexadecimal digits ("selected study source"); any other kind has no members;
// deck, document, guide and collection scopes name a valid identifier ("study scope"); general
// and library scopes name none. Codes "invalid_semantic_content" or "invalid_identifier".
Result<void> validate_study_scope(const StudyScope& scope);

// More than 16 members is refused first; then the members are sorted, the scope is checked by
// validate_study_scope, and a selection of exactly one member becomes that member's scope.
Result<StudyScope> convert_scope_wire(ScopeWire wire);

// The wire form of a checked scope (what encoding writes back).
ScopeWire scope_wire_of(const StudyScope& scope);

// The study-scope field kind: a member declared with this codec is read as a ScopeWire when its
// key is met and converted at once, so a refusal ends the record's decoding with the
// conversion's message alone; it is written back in its wire form. For example
//   json::required<StudyScopeField>("defaultScope", &R::default_scope)
//   json::optional<StudyScopeField>("scope", &R::scope)   // null or absent: no scope
using StudyScopeField = json::ConvertedFrom<ScopeWire, &convert_scope_wire, &scope_wire_of>;

}  // namespace tamrel::knowledge
