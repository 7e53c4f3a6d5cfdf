// The stored form of a knowledge unit: KnowledgeUnit (one `knowledge_units` row) wraps the unit's
// content, KnowledgeUnitInput — title, kind, statement, qualifications, topic, supporting excerpt,
// and, from the current extraction contract on, its native evidence (Grounding of
// EvidenceReferences) and an optional qualified structure (TypedPayload). An extraction window
// keeps its accepted units as AcceptedUnit.
//
// Reading is strict: exact members in any order, no unknown, repeated or missing required
// member; an optional member absent or null is none; integers of their width. A record is also
// read from an array of its values in member order (a KnowledgeUnitInput from six to eight
// values). Writing uses objects in member order, leaves `grounding` and `details` out when none
// and writes an absent `locator` as null. Plain data; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json/codec.h"
#include "document_canonical/evidence_selector.h"
#include "document_canonical/source_locator.h"
#include "knowledge/knowledge_enumerations.h"
#include "knowledge/qualified_structure.h"

namespace tamrel::knowledge {

using document_canonical::EvidenceImage;
using document_canonical::EvidenceSelector;
using document_canonical::SourceLocator;

struct EvidenceReference {
  std::string id;
  std::string source_id;
  std::string source_hash;
  EvidenceSelector selector;
  std::string excerpt;
  std::optional<SourceLocator> locator;
  ContentOrigin origin = ContentOrigin::SourceDocument;
  friend bool operator==(const EvidenceReference&, const EvidenceReference&) = default;
};

struct Grounding {
  std::int64_t version = 0;
  Importance importance = Importance::Core;
  std::vector<EvidenceReference> evidence;
  friend bool operator==(const Grounding&, const Grounding&) = default;
};

struct KnowledgeUnitInput {
  std::string title;
  KnowledgeKind kind = KnowledgeKind::Definition;
  std::string statement;
  std::vector<std::string> qualifications;
  std::string topic;
  std::string supporting_excerpt;
  std::optional<Grounding> grounding;
  std::optional<TypedPayload> details;
  friend bool operator==(const KnowledgeUnitInput&, const KnowledgeUnitInput&) = default;
};

struct KnowledgeUnit {
  std::string id;
  std::string source_id;
  std::string source_hash;
  ContentOrigin origin = ContentOrigin::SourceDocument;
  KnowledgeUnitInput content;
  friend bool operator==(const KnowledgeUnit&, const KnowledgeUnit&) = default;
};

struct AcceptedUnit {
  std::string source_id;
  KnowledgeUnitInput content;
  friend bool operator==(const AcceptedUnit&, const AcceptedUnit&) = default;
};

constexpr auto describe_json(json::For<EvidenceReference>) {
  return json::record<EvidenceReference>(
      "EvidenceReference", json::required("id", &EvidenceReference::id),
      json::required("sourceId", &EvidenceReference::source_id),
      json::required("sourceHash", &EvidenceReference::source_hash),
      json::required("selector", &EvidenceReference::selector), json::required("excerpt", &EvidenceReference::excerpt),
      json::optional("locator", &EvidenceReference::locator), json::required("origin", &EvidenceReference::origin));
}
constexpr auto describe_json(json::For<Grounding>) {
  return json::record<Grounding>("Grounding", json::required("version", &Grounding::version),
                                 json::required("importance", &Grounding::importance),
                                 json::required("evidence", &Grounding::evidence));
}
constexpr auto describe_json(json::For<KnowledgeUnitInput>) {
  return json::record<KnowledgeUnitInput>(
      "KnowledgeUnitInput", json::required("title", &KnowledgeUnitInput::title),
      json::required("kind", &KnowledgeUnitInput::kind), json::required("statement", &KnowledgeUnitInput::statement),
      json::required("qualifications", &KnowledgeUnitInput::qualifications),
      json::required("topic", &KnowledgeUnitInput::topic),
      json::required("supportingExcerpt", &KnowledgeUnitInput::supporting_excerpt),
      json::optional_with_default("grounding", &KnowledgeUnitInput::grounding).omit_when_none(),
      json::optional_with_default("details", &KnowledgeUnitInput::details).omit_when_none());
}
constexpr auto describe_json(json::For<KnowledgeUnit>) {
  return json::record<KnowledgeUnit>(
      "KnowledgeUnit", json::required("id", &KnowledgeUnit::id), json::required("sourceId", &KnowledgeUnit::source_id),
      json::required("sourceHash", &KnowledgeUnit::source_hash), json::required("origin", &KnowledgeUnit::origin),
      json::required("content", &KnowledgeUnit::content));
}
constexpr auto describe_json(json::For<AcceptedUnit>) {
  return json::record<AcceptedUnit>("AcceptedUnit", json::required("sourceId", &AcceptedUnit::source_id),
                                    json::required("content", &AcceptedUnit::content));
}

}  // namespace tamrel::knowledge
