#include "knowledge/qualified_structure_rules.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "base/hash.h"
#include "base/json/writer.h"
#include "base/utf8.h"
#include "document_canonical/semantic_checks.h"
#include "knowledge/knowledge_errors.h"

namespace tamrel::knowledge {
namespace {

struct RuleEntry {
  AnnotationRule rule;
  std::string_view name;
  std::string_view text;
  bool deferrable;
};

constexpr std::string_view kTokenSplitText = "A qualified selection cuts a numeric or comparison token.";

constexpr std::array<RuleEntry, 16> kRules{{
    {AnnotationRule::Malformed, "malformed", "Malformed qualified knowledge structure.", true},
    {AnnotationRule::StructuralBounds, "structural_bounds", "Qualified knowledge exceeds its structural bounds.", true},
    {AnnotationRule::SelectionInvalid, "selection_invalid", "Invalid qualified phrase selection.", true},
    {AnnotationRule::SelectionAbsent, "selection_absent", "The selected qualified phrase is absent from the statement.",
     true},
    {AnnotationRule::OccurrenceOutOfRange, "occurrence_out_of_range",
     "The selected phrase exists, but not at the requested occurrence.", true},
    {AnnotationRule::KindMismatch, "kind_mismatch", "Qualified structure does not match the knowledge kind.", true},
    {AnnotationRule::OperatorTokenSplit, "operator_token_split", kTokenSplitText, true},
    {AnnotationRule::NumericTokenSplit, "numeric_token_split", kTokenSplitText, true},
    {AnnotationRule::QuantityOrder, "quantity_order",
     "A quantity's operator must remain between its subject and value.", true},
    {AnnotationRule::QuantityOperator, "quantity_operator", "A quantity requires an explicit comparison operator.",
     true},
    {AnnotationRule::QuantityLiteral, "quantity_literal", "A quantity requires a finite numeric literal.", true},
    {AnnotationRule::DependencyInvalid, "dependency_invalid", "Invalid or duplicate process dependency.", true},
    {AnnotationRule::DependencyCycle, "dependency_cycle", "Process dependencies contain a cycle.", true},
    {AnnotationRule::Version, "version", "Unsupported qualified knowledge version.", false},
    {AnnotationRule::SpanEmpty, "span_empty", "A qualified statement span is empty.", false},
    {AnnotationRule::SpanBoundary, "span_boundary", "A qualified statement span is not a UTF-8 boundary.", false},
}};

// The table is indexed by the rule's value.
static_assert([] {
  for (std::size_t i = 0; i < kRules.size(); ++i) {
    if (static_cast<std::size_t>(kRules[i].rule) != i) return false;
  }
  return true;
}());

const RuleEntry& entry_of(AnnotationRule rule) { return kRules[static_cast<std::size_t>(rule)]; }

std::unexpected<CommandError> broken(AnnotationRule rule) { return std::unexpected(annotation_failure(rule)); }

// An occurrence above the supported bound has a text of its own under the same rule.
std::unexpected<CommandError> occurrence_beyond_bound() {
  return std::unexpected(CommandError(annotation_failure(AnnotationRule::OccurrenceOutOfRange).code,
                                      "The qualified phrase occurrence exceeds its supported bound."));
}

constexpr std::size_t kMaxStatementCharacters = 3000;
constexpr std::array<std::string_view, 8> kOperators{"<", "=", ">", "<=", ">=", "\u2264", "\u2265", "\u2260"};
constexpr char32_t kMinusSign = U'\u2212';

// ---------------------------------------------------------------------------------------------
// Walking the phrases of a shape in member order

template <class To, class From, class Map>
Result<std::vector<To>> map_list(const std::vector<From>& list, Map& map) {
  std::vector<To> out;
  out.reserve(list.size());
  for (const From& phrase : list) {
    auto mapped = map(phrase);
    if (!mapped) return std::unexpected(std::move(mapped.error()));
    out.push_back(std::move(*mapped));
  }
  return out;
}

template <class To, class From, class Map>
Result<std::optional<To>> map_optional(const std::optional<From>& phrase, Map& map) {
  if (!phrase) return std::optional<To>{};
  auto mapped = map(*phrase);
  if (!mapped) return std::unexpected(std::move(mapped.error()));
  return std::optional<To>(std::move(*mapped));
}

template <class To, class From, class Map>
Result<PairOf<To>> map_pair(const PairOf<From>& pair, Map& map) {
  auto label = map(pair.label);
  if (!label) return std::unexpected(std::move(label.error()));
  auto value = map(pair.value);
  if (!value) return std::unexpected(std::move(value.error()));
  return PairOf<To>{std::move(*label), std::move(*value)};
}

template <class To, class From, class Map>
Result<CategoryOf<To>> map_category(const CategoryOf<From>& category, Map& map) {
  auto label = map(category.label);
  if (!label) return std::unexpected(std::move(label.error()));
  auto members = map_list<To>(category.members, map);
  if (!members) return std::unexpected(std::move(members.error()));
  return CategoryOf<To>{std::move(*label), std::move(*members)};
}

template <class To, class From, class Map>
Result<std::vector<PairOf<To>>> map_pairs(const std::vector<PairOf<From>>& pairs, Map& map) {
  auto each = [&](const PairOf<From>& pair) { return map_pair<To>(pair, map); };
  return map_list<PairOf<To>>(pairs, each);
}

// Applies `map` to every phrase in member order — for a comparison the criterion, then each
// item's label and value; for a process each step; for a quantity the subject, each bound's label
// and value, then the unit; for a classification the criterion, each category's label and
// members, then the exclusion — and stops at the first failure.
template <class To, class From, class Map>
Result<ShapeOf<To>> map_phrases(const ShapeOf<From>& shape, Map map) {
  return std::visit(
      [&](const auto& variant) -> Result<ShapeOf<To>> {
        using Variant = std::decay_t<decltype(variant)>;
        if constexpr (std::is_same_v<Variant, ComparisonOf<From>>) {
          auto criterion = map(variant.criterion);
          if (!criterion) return std::unexpected(std::move(criterion.error()));
          auto items = map_pairs<To>(variant.items, map);
          if (!items) return std::unexpected(std::move(items.error()));
          return ComparisonOf<To>{std::move(*criterion), std::move(*items)};
        } else if constexpr (std::is_same_v<Variant, ProcessOf<From>>) {
          auto steps = map_list<To>(variant.steps, map);
          if (!steps) return std::unexpected(std::move(steps.error()));
          return ProcessOf<To>{std::move(*steps), variant.dependencies};
        } else if constexpr (std::is_same_v<Variant, QuantityOf<From>>) {
          auto subject = map(variant.subject);
          if (!subject) return std::unexpected(std::move(subject.error()));
          auto bounds = map_pairs<To>(variant.bounds, map);
          if (!bounds) return std::unexpected(std::move(bounds.error()));
          auto unit = map_optional<To>(variant.unit, map);
          if (!unit) return std::unexpected(std::move(unit.error()));
          return QuantityOf<To>{std::move(*subject), std::move(*bounds), std::move(*unit)};
        } else {
          auto criterion = map(variant.criterion);
          if (!criterion) return std::unexpected(std::move(criterion.error()));
          auto each = [&](const CategoryOf<From>& category) { return map_category<To>(category, map); };
          auto categories = map_list<CategoryOf<To>>(variant.categories, each);
          if (!categories) return std::unexpected(std::move(categories.error()));
          auto exclusion = map_optional<To>(variant.exclusion, map);
          if (!exclusion) return std::unexpected(std::move(exclusion.error()));
          return ClassificationOf<To>{std::move(*criterion), std::move(*categories), std::move(*exclusion)};
        }
      },
      shape);
}

// ---------------------------------------------------------------------------------------------
// The checks

bool size_within(std::size_t size, std::size_t low, std::size_t high) { return size >= low && size <= high; }

template <class Phrase>
bool within_structural_bounds(const ShapeOf<Phrase>& shape) {
  return std::visit(
      [](const auto& variant) {
        using Variant = std::decay_t<decltype(variant)>;
        if constexpr (std::is_same_v<Variant, ComparisonOf<Phrase>>) {
          return size_within(variant.items.size(), 2, 16);
        } else if constexpr (std::is_same_v<Variant, ProcessOf<Phrase>>) {
          return size_within(variant.steps.size(), 2, 32) && variant.dependencies.size() <= 128;
        } else if constexpr (std::is_same_v<Variant, QuantityOf<Phrase>>) {
          return size_within(variant.bounds.size(), 1, 2);
        } else {
          return size_within(variant.categories.size(), 2, 16) &&
                 std::all_of(variant.categories.begin(), variant.categories.end(),
                             [](const auto& category) { return size_within(category.members.size(), 1, 32); });
        }
      },
      shape);
}

bool continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// 0, the text's length, or the first byte of a character inside it.
bool on_boundary(std::string_view text, std::uint64_t offset) {
  if (offset > text.size()) return false;
  return offset == 0 || offset == text.size() || !continuation_byte(text[offset]);
}

Result<void> check_span(const StatementSpan& span, std::string_view statement) {
  if (span.start >= span.end) return broken(AnnotationRule::SpanEmpty);
  if (!on_boundary(statement, span.start) || !on_boundary(statement, span.end) ||
      utf8::is_white_space_only(statement.substr(span.start, span.end - span.start))) {
    return broken(AnnotationRule::SpanBoundary);
  }
  return {};
}

std::string_view span_text(std::string_view statement, const StatementSpan& span) {
  return statement.substr(span.start, span.end - span.start);
}

// The character that ends right before `offset` (a boundary), none at the start.
std::optional<char32_t> character_before(std::string_view text, std::size_t offset) {
  if (offset == 0) return std::nullopt;
  std::size_t start = offset - 1;
  while (start > 0 && continuation_byte(text[start])) --start;
  return utf8::decode_next(text, start);
}

std::optional<char32_t> character_at(std::string_view text, std::size_t offset) {
  return utf8::decode_next(text, offset);
}

bool operator_character(char32_t c) {
  return c == U'<' || c == U'=' || c == U'>' || c == U'\u2264' || c == U'\u2265' || c == U'\u2260';
}

bool numeric_character(char32_t c) {
  return (c >= U'0' && c <= U'9') || c == U'+' || c == U'-' || c == U'.' || c == U'e' || c == U'E' || c == kMinusSign;
}

// Whether the characters just outside the span continue a token of the given class.
template <class Continues>
bool touches_token(std::string_view statement, const StatementSpan& span, Continues continues) {
  const auto before = character_before(statement, span.start);
  const auto after = character_at(statement, span.end);
  return (before && continues(*before)) || (after && continues(*after));
}

bool between(const StatementSpan& subject, const StatementSpan& op, const StatementSpan& value) {
  return (subject.end <= op.start && op.end <= value.start) || (value.end <= op.start && op.end <= subject.start);
}

// A decimal literal: an optional sign, digits with at most one decimal point and at least one
// digit, an optional exponent. Read with from_chars, which never depends on the process locale.
// Overflow fails; a literal too small for a double (such as 1e-400) is finite and passes.
bool finite_decimal_literal(std::string_view written) {
  std::string text;
  text.reserve(written.size());
  for (std::size_t offset = 0; offset < written.size();) {
    const std::size_t start = offset;
    const auto scalar = utf8::decode_next(written, offset);
    if (scalar == kMinusSign) {
      text.push_back('-');
    } else {
      text.append(written.substr(start, offset - start));
    }
  }
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const std::size_t mantissa_start = i;
  std::size_t digits = 0;
  std::size_t points = 0;
  std::size_t integer_digits = 0;
  for (; i < text.size(); ++i) {
    if (text[i] >= '0' && text[i] <= '9') {
      ++digits;
      if (points == 0) ++integer_digits;
    } else if (text[i] == '.') {
      ++points;
    } else {
      break;
    }
  }
  if (digits == 0 || points > 1) return false;
  const std::size_t mantissa_end = i;
  std::int64_t exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::size_t exponent_start = i;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      exponent = std::min<std::int64_t>(exponent * 10 + (text[i] - '0'), 1'000'000'000);
    }
    if (i == exponent_start) return false;
    if (negative) exponent = -exponent;
  }
  if (i != text.size()) return false;

  // from_chars takes no leading plus sign.
  const std::size_t parse_start = text[0] == '+' ? 1 : 0;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data() + parse_start, text.data() + text.size(), value);
  if (error == std::errc{})
    return end == text.data() + text.size() && value <= std::numeric_limits<double>::max() &&
           value >= -std::numeric_limits<double>::max();
  if (error != std::errc::result_out_of_range) return false;
  // Out of range either way: a literal whose leading significant digit stands above the units
  // place overflowed, any other underflowed towards zero.
  std::int64_t place = static_cast<std::int64_t>(integer_digits) - 1;
  for (std::size_t j = mantissa_start; j < mantissa_end; ++j) {
    if (text[j] == '.') continue;
    if (text[j] != '0') return place + exponent <= 0;
    --place;
  }
  return true;
}

Result<void> check_dependencies(const std::vector<Dependency>& dependencies, std::size_t step_count) {
  std::set<std::pair<std::uint64_t, std::uint64_t>> seen;
  for (const Dependency& dependency : dependencies) {
    if (dependency.before >= step_count || dependency.after >= step_count || dependency.before == dependency.after ||
        !seen.emplace(dependency.before, dependency.after).second) {
      return broken(AnnotationRule::DependencyInvalid);
    }
  }
  // Topological sort: every step must be released once all its predecessors are.
  std::vector<std::size_t> waiting(step_count, 0);
  std::vector<std::vector<std::size_t>> successors(step_count);
  for (const Dependency& dependency : dependencies) {
    successors[dependency.before].push_back(dependency.after);
    ++waiting[dependency.after];
  }
  std::vector<std::size_t> ready;
  for (std::size_t step = 0; step < step_count; ++step) {
    if (waiting[step] == 0) ready.push_back(step);
  }
  std::size_t released = 0;
  while (!ready.empty()) {
    const std::size_t step = ready.back();
    ready.pop_back();
    ++released;
    for (const std::size_t next : successors[step]) {
      if (--waiting[next] == 0) ready.push_back(next);
    }
  }
  if (released != step_count) return broken(AnnotationRule::DependencyCycle);
  return {};
}

bool suits_kind(const Shape& shape, KnowledgeKind kind) {
  switch (shape.index()) {
    case 0:
      return kind == KnowledgeKind::Comparison;
    case 1:
      return kind == KnowledgeKind::Process;
    case 2:
      return kind == KnowledgeKind::Fact;
    default:
      return kind == KnowledgeKind::Definition || kind == KnowledgeKind::Relationship;
  }
}

// The ordering and token checks of each bound, which come before the general span test.
Result<void> check_bound_placement(const QuantityOf<StatementSpan>& quantity, std::string_view statement) {
  for (const Pair& bound : quantity.bounds) {
    if (!between(quantity.subject, bound.label, bound.value)) return broken(AnnotationRule::QuantityOrder);
    if (auto valid = check_span(bound.label, statement); !valid) return valid;
    if (touches_token(statement, bound.label, operator_character)) return broken(AnnotationRule::OperatorTokenSplit);
    if (auto valid = check_span(bound.value, statement); !valid) return valid;
    if (touches_token(statement, bound.value, numeric_character)) return broken(AnnotationRule::NumericTokenSplit);
  }
  return {};
}

Result<void> check_bound_contents(const QuantityOf<StatementSpan>& quantity, std::string_view statement) {
  for (const Pair& bound : quantity.bounds) {
    const std::string_view op = span_text(statement, bound.label);
    if (std::find(kOperators.begin(), kOperators.end(), op) == kOperators.end()) {
      return broken(AnnotationRule::QuantityOperator);
    }
    if (!finite_decimal_literal(span_text(statement, bound.value))) return broken(AnnotationRule::QuantityLiteral);
  }
  return {};
}

Result<StatementSpan> locate(const Selection& selection, std::string_view statement) {
  if (utf8::is_white_space_only(selection.text) || selection.text.size() > statement.size()) {
    return broken(AnnotationRule::SelectionInvalid);
  }
  if (selection.occurrence > kMaxSelectionOccurrence) return occurrence_beyond_bound();
  std::size_t at = statement.find(selection.text);
  if (at == std::string_view::npos) return broken(AnnotationRule::SelectionAbsent);
  for (std::uint64_t skipped = 0; skipped < selection.occurrence; ++skipped) {
    at = statement.find(selection.text, at + selection.text.size());
    if (at == std::string_view::npos) return broken(AnnotationRule::OccurrenceOutOfRange);
  }
  return StatementSpan{at, at + selection.text.size()};
}

bool hex_digits(std::string_view text, std::size_t count) {
  return text.size() == count && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
         });
}

}  // namespace

std::string_view annotation_rule_name(AnnotationRule rule) { return entry_of(rule).name; }

bool annotation_rule_deferrable(AnnotationRule rule) { return entry_of(rule).deferrable; }

CommandError annotation_failure(AnnotationRule rule) {
  const RuleEntry& entry = entry_of(rule);
  std::string code(kAnnotationCodePrefix);
  code.append(entry.name);
  return {std::move(code), std::string(entry.text)};
}

bool is_deferrable_annotation_code(std::string_view code) {
  if (!code.starts_with(kAnnotationCodePrefix)) return false;
  const std::string_view name = code.substr(kAnnotationCodePrefix.size());
  return std::any_of(kRules.begin(), kRules.end(),
                     [&](const RuleEntry& entry) { return entry.deferrable && entry.name == name; });
}

Result<void> validate_qualified_structure(const ValidatedPayload& payload, std::string_view statement,
                                          KnowledgeKind kind) {
  if (payload.version != 1) return broken(AnnotationRule::Version);
  if (!within_structural_bounds(payload.shape)) return broken(AnnotationRule::StructuralBounds);
  const auto* quantity = std::get_if<QuantityOf<StatementSpan>>(&payload.shape);
  if (quantity != nullptr) {
    if (auto valid = check_bound_placement(*quantity, statement); !valid) return valid;
  }
  auto spans = map_phrases<StatementSpan>(payload.shape, [&](const StatementSpan& span) -> Result<StatementSpan> {
    if (auto valid = check_span(span, statement); !valid) return std::unexpected(std::move(valid.error()));
    return span;
  });
  if (!spans) return std::unexpected(std::move(spans.error()));
  if (quantity != nullptr) {
    if (auto valid = check_bound_contents(*quantity, statement); !valid) return valid;
  }
  if (const auto* process = std::get_if<ProcessOf<StatementSpan>>(&payload.shape)) {
    if (auto valid = check_dependencies(process->dependencies, process->steps.size()); !valid) return valid;
  }
  if (!suits_kind(payload.shape, kind)) return broken(AnnotationRule::KindMismatch);
  return {};
}

Result<ValidatedPayload> resolve_qualified_structure(const json::Value& proposal, std::string_view statement,
                                                     KnowledgeKind kind) {
  if (auto valid = document_canonical::require_bounded_semantic_text(statement, kMaxStatementCharacters,
                                                                     "knowledge statement", false);
      !valid) {
    return std::unexpected(std::move(valid.error()));
  }
  auto proposed = json::decode<ProposedShape>(proposal);
  if (!proposed) return broken(AnnotationRule::Malformed);
  if (!within_structural_bounds(*proposed)) return broken(AnnotationRule::StructuralBounds);
  auto shape =
      map_phrases<StatementSpan>(*proposed, [&](const Selection& selection) { return locate(selection, statement); });
  if (!shape) return std::unexpected(std::move(shape.error()));
  ValidatedPayload payload{1, std::move(*shape)};
  if (auto valid = validate_qualified_structure(payload, statement, kind); !valid) {
    return std::unexpected(std::move(valid.error()));
  }
  return payload;
}

Result<TypedPayload> admit_qualified_structure(const json::Value& proposal, std::string_view statement,
                                               KnowledgeKind kind) {
  auto resolved = resolve_qualified_structure(proposal, statement, kind);
  if (resolved) return TypedPayload(std::move(*resolved));
  if (!is_deferrable_annotation_code(resolved.error().code)) return std::unexpected(std::move(resolved.error()));
  const std::string draft_text = json::write(proposal);
  DeferredAnnotation annotation;
  annotation.deferred_version = 1;
  annotation.kind = kind;
  annotation.statement_hash = sha256_hex(statement);
  annotation.rule = std::move(resolved.error().code);
  annotation.draft_hash = sha256_hex(draft_text);
  annotation.draft_bytes = draft_text.size();
  if (draft_text.size() <= kRetainedDraftBytes) annotation.draft = proposal;
  if (auto valid = validate_deferred_annotation(annotation, statement, kind); !valid) {
    return std::unexpected(std::move(valid.error()));
  }
  return TypedPayload(std::move(annotation));
}

Result<void> validate_deferred_annotation(const DeferredAnnotation& annotation, std::string_view statement,
                                          KnowledgeKind kind) {
  const auto invalid = [] { return std::unexpected(KnowledgeError::deferred_record_invalid()); };
  if (annotation.deferred_version != 1 || annotation.kind != kind) return invalid();
  if (annotation.statement_hash != sha256_hex(statement)) return invalid();
  if (!hex_digits(annotation.draft_hash, 64)) return invalid();
  if (!is_deferrable_annotation_code(annotation.rule)) return invalid();
  if (!annotation.draft) {
    if (annotation.draft_bytes <= kRetainedDraftBytes) return invalid();
    return {};
  }
  // The stored draft is written again exactly as it was hashed: members keep their order.
  const std::string draft_text = json::write(*annotation.draft);
  if (draft_text.size() > kRetainedDraftBytes || draft_text.size() != annotation.draft_bytes ||
      sha256_hex(draft_text) != annotation.draft_hash) {
    return invalid();
  }
  auto resolved = resolve_qualified_structure(*annotation.draft, statement, kind);
  if (resolved || resolved.error().code != annotation.rule) return invalid();
  return {};
}

Result<void> validate_typed_payload(const TypedPayload& payload, std::string_view statement, KnowledgeKind kind) {
  return std::visit(
      [&](const auto& alternative) -> Result<void> {
        if constexpr (std::is_same_v<std::decay_t<decltype(alternative)>, ValidatedPayload>) {
          return validate_qualified_structure(alternative, statement, kind);
        } else {
          return validate_deferred_annotation(alternative, statement, kind);
        }
      },
      payload);
}

}  // namespace tamrel::knowledge
