// The rules of qualified structures and the operations that apply them:
//   - validate_qualified_structure: a stored ValidatedPayload against its unit's statement and
//     kind; the first failing check in a fixed order answers {"knowledge_annotation_" + rule,
//     the rule's text};
//   - resolve_qualified_structure: a proposal (Selection phrases) located in the statement and
//     then checked;
//   - admit_qualified_structure: what a unit stores for a proposal — the resolved payload, a
//     DeferredAnnotation for a deferrable failure, or the failure;
//   - validate_deferred_annotation and validate_typed_payload.
// Spans are tested before the statement is cut at them, so a bad span is reported, never used.
// Nothing here changes its arguments. Pure; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/command_error.h"
#include "base/json/value.h"
#include "knowledge/knowledge_enumerations.h"
#include "knowledge/qualified_structure.h"

namespace tamrel::knowledge {

enum class AnnotationRule : std::uint8_t {
  Malformed,
  StructuralBounds,
  SelectionInvalid,
  SelectionAbsent,
  OccurrenceOutOfRange,
  KindMismatch,
  OperatorTokenSplit,
  NumericTokenSplit,
  QuantityOrder,
  QuantityOperator,
  QuantityLiteral,
  DependencyInvalid,
  DependencyCycle,
  Version,
  SpanEmpty,
  SpanBoundary,
};

inline constexpr std::string_view kAnnotationCodePrefix = "knowledge_annotation_";
// A retained draft's compact text is at most this long.
inline constexpr std::size_t kRetainedDraftBytes = 12'000;
// The largest occurrence a Selection may ask for.
inline constexpr std::uint64_t kMaxSelectionOccurrence = 64;

// The rule's name as it follows the code prefix, e.g. "quantity_literal".
std::string_view annotation_rule_name(AnnotationRule rule);
// Whether a failure under the rule may be stored as a DeferredAnnotation.
bool annotation_rule_deferrable(AnnotationRule rule);
// {"knowledge_annotation_" + name, the rule's text}.
CommandError annotation_failure(AnnotationRule rule);
// True for "knowledge_annotation_" followed by one of the thirteen deferrable rules.
bool is_deferrable_annotation_code(std::string_view code);

Result<void> validate_qualified_structure(const ValidatedPayload& payload, std::string_view statement,
                                          KnowledgeKind kind);

Result<ValidatedPayload> resolve_qualified_structure(const json::Value& proposal, std::string_view statement,
                                                     KnowledgeKind kind);

Result<TypedPayload> admit_qualified_structure(const json::Value& proposal, std::string_view statement,
                                               KnowledgeKind kind);

// Any failed condition answers "deferred_record_invalid", "The deferred annotation does not match
// its admitted core or retained draft."
Result<void> validate_deferred_annotation(const DeferredAnnotation& annotation, std::string_view statement,
                                          KnowledgeKind kind);

Result<void> validate_typed_payload(const TypedPayload& payload, std::string_view statement, KnowledgeKind kind);

}  // namespace tamrel::knowledge
