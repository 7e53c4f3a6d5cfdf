// The qualified structure of a knowledge unit: a typed reading of the unit's statement as a
// comparison, a process, a quantity or a classification whose phrases point into the statement.
//
// The same shapes come in two phrase forms: a proposal names each phrase by its literal text and
// zero-based occurrence (Selection), the stored form by a half-open byte span of the statement
// (StatementSpan). A unit stores a TypedPayload: the resolved and checked ValidatedPayload, or a
// DeferredAnnotation that records a proposal which failed a deferrable rule. The two are told
// apart by their member names alone; the stored value is read once and both alternatives are
// tried on it, else "data did not match any variant of untagged enum TypedPayload".
//
// Decoding is strict: exact members in any order, "kind" anywhere in a shape, integers of their
// width. Writing follows the declared member order, "kind" first in a shape, absent optional
// phrases and drafts as null. Plain data; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/json/codec.h"
#include "document_canonical/json_words.h"
#include "knowledge/knowledge_enumerations.h"

namespace tamrel::knowledge {

struct StatementSpan {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  friend bool operator==(const StatementSpan&, const StatementSpan&) = default;
};

// A phrase of a proposal: its literal text and which non-overlapping match in the statement,
// counted from zero.
struct Selection {
  std::string text;
  std::uint64_t occurrence = 0;
  friend bool operator==(const Selection&, const Selection&) = default;
};

template <class Phrase>
struct PairOf {
  Phrase label;
  Phrase value;
  friend bool operator==(const PairOf&, const PairOf&) = default;
};

template <class Phrase>
struct CategoryOf {
  Phrase label;
  std::vector<Phrase> members;
  friend bool operator==(const CategoryOf&, const CategoryOf&) = default;
};

// Step `before` is an explicitly required predecessor of step `after` (zero-based indices).
struct Dependency {
  std::uint64_t before = 0;
  std::uint64_t after = 0;
  friend bool operator==(const Dependency&, const Dependency&) = default;
};

template <class Phrase>
struct ComparisonOf {
  Phrase criterion;
  std::vector<PairOf<Phrase>> items;
  friend bool operator==(const ComparisonOf&, const ComparisonOf&) = default;
};

template <class Phrase>
struct ProcessOf {
  std::vector<Phrase> steps;
  std::vector<Dependency> dependencies;
  friend bool operator==(const ProcessOf&, const ProcessOf&) = default;
};

// Each bound pairs an operator phrase (label) with the numeric literal it compares with (value).
template <class Phrase>
struct QuantityOf {
  Phrase subject;
  std::vector<PairOf<Phrase>> bounds;
  std::optional<Phrase> unit;
  friend bool operator==(const QuantityOf&, const QuantityOf&) = default;
};

template <class Phrase>
struct ClassificationOf {
  Phrase criterion;
  std::vector<CategoryOf<Phrase>> categories;
  std::optional<Phrase> exclusion;
  friend bool operator==(const ClassificationOf&, const ClassificationOf&) = default;
};

template <class Phrase>
using ShapeOf = std::variant<ComparisonOf<Phrase>, ProcessOf<Phrase>, QuantityOf<Phrase>, ClassificationOf<Phrase>>;

using Pair = PairOf<StatementSpan>;
using Category = CategoryOf<StatementSpan>;
using Shape = ShapeOf<StatementSpan>;
using ProposedShape = ShapeOf<Selection>;

struct ValidatedPayload {
  std::uint8_t version = 1;
  Shape shape;
  friend bool operator==(const ValidatedPayload&, const ValidatedPayload&) = default;
};

// A proposal that failed a deferrable rule: the rule's full code, fingerprints of the statement
// and of the proposal's compact JSON text, and the proposal itself while that text is at most
// 12,000 bytes.
struct DeferredAnnotation {
  std::uint8_t deferred_version = 1;
  KnowledgeKind kind = KnowledgeKind::Definition;
  std::string statement_hash;
  std::string rule;
  std::string draft_hash;
  std::uint64_t draft_bytes = 0;
  std::optional<json::Value> draft;
  friend bool operator==(const DeferredAnnotation&, const DeferredAnnotation&) = default;
};

using TypedPayload = std::variant<ValidatedPayload, DeferredAnnotation>;

constexpr auto describe_json(json::For<StatementSpan>) {
  return json::record<StatementSpan>("StatementSpan", json::required("start", &StatementSpan::start),
                                     json::required("end", &StatementSpan::end));
}
constexpr auto describe_json(json::For<Selection>) {
  return json::record<Selection>("Selection", json::required("text", &Selection::text),
                                 json::required("occurrence", &Selection::occurrence));
}
constexpr auto describe_json(json::For<Dependency>) {
  return json::record<Dependency>("Dependency", json::required("before", &Dependency::before),
                                  json::required("after", &Dependency::after));
}
template <class Phrase>
constexpr auto describe_json(json::For<PairOf<Phrase>>) {
  return json::record<PairOf<Phrase>>("Pair", json::required("label", &PairOf<Phrase>::label),
                                      json::required("value", &PairOf<Phrase>::value));
}
template <class Phrase>
constexpr auto describe_json(json::For<CategoryOf<Phrase>>) {
  return json::record<CategoryOf<Phrase>>("Category", json::required("label", &CategoryOf<Phrase>::label),
                                          json::required("members", &CategoryOf<Phrase>::members));
}
template <class Phrase>
constexpr auto describe_json(json::For<ComparisonOf<Phrase>>) {
  return json::record<ComparisonOf<Phrase>>("Comparison", json::required("criterion", &ComparisonOf<Phrase>::criterion),
                                            json::required("items", &ComparisonOf<Phrase>::items));
}
template <class Phrase>
constexpr auto describe_json(json::For<ProcessOf<Phrase>>) {
  return json::record<ProcessOf<Phrase>>("Process", json::required("steps", &ProcessOf<Phrase>::steps),
                                         json::required("dependencies", &ProcessOf<Phrase>::dependencies));
}
template <class Phrase>
constexpr auto describe_json(json::For<QuantityOf<Phrase>>) {
  return json::record<QuantityOf<Phrase>>("Quantity", json::required("subject", &QuantityOf<Phrase>::subject),
                                          json::required("bounds", &QuantityOf<Phrase>::bounds),
                                          json::optional("unit", &QuantityOf<Phrase>::unit));
}
template <class Phrase>
constexpr auto describe_json(json::For<ClassificationOf<Phrase>>) {
  return json::record<ClassificationOf<Phrase>>("Classification",
                                                json::required("criterion", &ClassificationOf<Phrase>::criterion),
                                                json::required("categories", &ClassificationOf<Phrase>::categories),
                                                json::optional("exclusion", &ClassificationOf<Phrase>::exclusion));
}
template <class Phrase>
constexpr auto describe_json(json::For<ShapeOf<Phrase>>) {
  return json::tagged<ShapeOf<Phrase>>("Shape", "kind", json::variant<ComparisonOf<Phrase>>("comparison", "Comparison"),
                                       json::variant<ProcessOf<Phrase>>("process", "Process"),
                                       json::variant<QuantityOf<Phrase>>("quantity", "Quantity"),
                                       json::variant<ClassificationOf<Phrase>>("classification", "Classification"));
}

}  // namespace tamrel::knowledge

// A shape, a validated payload and a deferred annotation are JSON objects only.
template <class Phrase>
struct tamrel::json::Codec<tamrel::knowledge::ShapeOf<Phrase>>
    : tamrel::document_canonical::ObjectOnlyCodec<tamrel::knowledge::ShapeOf<Phrase>> {};

namespace tamrel::knowledge {

constexpr auto describe_json(json::For<ValidatedPayload>) {
  return json::record<ValidatedPayload>("ValidatedPayload", json::required("version", &ValidatedPayload::version),
                                        json::required("shape", &ValidatedPayload::shape));
}
constexpr auto describe_json(json::For<DeferredAnnotation>) {
  return json::record<DeferredAnnotation>(
      "DeferredAnnotation", json::required("deferredVersion", &DeferredAnnotation::deferred_version),
      json::required<KnowledgeKindName>("kind", &DeferredAnnotation::kind),
      json::required("statementHash", &DeferredAnnotation::statement_hash),
      json::required("rule", &DeferredAnnotation::rule), json::required("draftHash", &DeferredAnnotation::draft_hash),
      json::required("draftBytes", &DeferredAnnotation::draft_bytes),
      json::optional("draft", &DeferredAnnotation::draft));
}

}  // namespace tamrel::knowledge

template <>
struct tamrel::json::Codec<tamrel::knowledge::ValidatedPayload>
    : tamrel::document_canonical::ObjectOnlyCodec<tamrel::knowledge::ValidatedPayload> {};
template <>
struct tamrel::json::Codec<tamrel::knowledge::DeferredAnnotation>
    : tamrel::document_canonical::ObjectOnlyCodec<tamrel::knowledge::DeferredAnnotation> {};

namespace tamrel::knowledge {

constexpr auto describe_json(json::For<TypedPayload>) { return json::untagged<TypedPayload>("TypedPayload"); }

}  // namespace tamrel::knowledge
