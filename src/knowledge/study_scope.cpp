#include "knowledge/study_scope.h"

#include <algorithm>
#include <tuple>

#include "database/identifiers.h"

namespace tamrel::knowledge {
namespace {

CommandError scope_refused(std::string message) {
  return CommandError("invalid_semantic_content", std::move(message));
}
CommandError too_many_sources() { return scope_refused("Select at most 16 study sources."); }
CommandError selection_size() { return scope_refused("Select between one and sixteen explicit study sources."); }
CommandError selection_order() {
  return scope_refused("Study source selections must be distinct and canonically ordered.");
}
CommandError members_outside_selection() { return scope_refused("Only a selection scope may contain members."); }
CommandError material_required() { return scope_refused("Select study material."); }
CommandError identifier_not_allowed() { return scope_refused("This study scope must not contain an entity ID."); }

// std::string compares with char_traits<char>, which orders bytes as unsigned values.
bool member_before(const MaterialScope& a, const MaterialScope& b) {
  return std::tie(a.kind, a.id) < std::tie(b.kind, b.id);
}

}  // namespace

Result<void> validate_study_scope(const StudyScope& scope) {
  switch (scope.kind) {
    case ScopeKind::selection: {
      if (scope.id || scope.members.empty() || scope.members.size() > kMaxSelectedStudySources) {
        return std::unexpected(selection_size());
      }
      for (std::size_t i = 1; i < scope.members.size(); ++i) {
        if (!member_before(scope.members[i - 1], scope.members[i])) return std::unexpected(selection_order());
      }
      for (const MaterialScope& member : scope.members) {
        if (auto valid = database::validate_identifier(member.id, "selected study source"); !valid) return valid;
      }
      return {};
    }
    case ScopeKind::deck:
    case ScopeKind::document:
    case ScopeKind::guide:
    case ScopeKind::collection:
      if (!scope.members.empty()) return std::unexpected(members_outside_selection());
      if (!scope.id) return std::unexpected(material_required());
      return database::validate_identifier(*scope.id, "study scope");
    case ScopeKind::general:
    case ScopeKind::library:
      if (!scope.members.empty()) return std::unexpected(members_outside_selection());
      if (scope.id) return std::unexpected(identifier_not_allowed());
      return {};
  }
  return {};
}

Result<StudyScope> convert_scope_wire(ScopeWire wire) {
  if (wire.members.size() > kMaxSelectedStudySources) return std::unexpected(too_many_sources());
  StudyScope scope{wire.kind, std::move(wire.id), std::move(wire.members)};
  std::sort(scope.members.begin(), scope.members.end(), member_before);
  if (auto valid = validate_study_scope(scope); !valid) return std::unexpected(std::move(valid.error()));
  if (scope.kind == ScopeKind::selection && scope.members.size() == 1) {
    MaterialScope only = std::move(scope.members.front());
    ScopeKind kind = ScopeKind::deck;
    switch (only.kind) {
      case MaterialKind::deck:
        kind = ScopeKind::deck;
        break;
      case MaterialKind::document:
        kind = ScopeKind::document;
        break;
      case MaterialKind::guide:
        kind = ScopeKind::guide;
        break;
      case MaterialKind::collection:
        kind = ScopeKind::collection;
        break;
    }
    return StudyScope{kind, std::move(only.id), {}};
  }
  return scope;
}

ScopeWire scope_wire_of(const StudyScope& scope) { return ScopeWire{scope.kind, scope.id, scope.members}; }

}  // namespace tamrel::knowledge
