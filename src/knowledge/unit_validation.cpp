#include "knowledge/unit_validation.h"

#include <algorithm>
#include <set>
#include <string_view>

#include "base/utf8.h"
#include "document_canonical/semantic_checks.h"
#include "knowledge/evidence.h"
#include "knowledge/knowledge_errors.h"
#include "knowledge/qualified_structure_rules.h"

namespace tamrel::knowledge {
namespace {

constexpr std::size_t kMaxQualifications = 8;
constexpr std::size_t kMaxEvidence = 8;

struct FieldLimit {
  std::string_view label;
  std::size_t max_characters;
  bool may_be_blank;
};

constexpr FieldLimit kTitle{"knowledge title", 200, false};
constexpr FieldLimit kStatement{"knowledge statement", 3000, false};
constexpr FieldLimit kTopic{"knowledge topic", 500, true};
constexpr FieldLimit kExcerpt{"supporting excerpt", 8000, true};
constexpr FieldLimit kQualification{"knowledge qualification", 1000, false};

Result<void> check_field(std::string_view text, const FieldLimit& limit) {
  return document_canonical::require_bounded_semantic_text(text, limit.max_characters, limit.label, limit.may_be_blank);
}

}  // namespace

Result<void> validate_knowledge_unit(const KnowledgeUnitInput& content, const SourceRecord& source) {
  for (const auto& [text, limit] :
       {std::pair{std::string_view(content.title), kTitle}, std::pair{std::string_view(content.statement), kStatement},
        std::pair{std::string_view(content.topic), kTopic},
        std::pair{std::string_view(content.supporting_excerpt), kExcerpt}}) {
    if (auto valid = check_field(text, limit); !valid) return valid;
  }
  if (content.qualifications.size() > kMaxQualifications) {
    return std::unexpected(KnowledgeError::too_many_qualifications());
  }
  for (const std::string& qualification : content.qualifications) {
    if (auto valid = check_field(qualification, kQualification); !valid) return valid;
  }
  if (source.kind == KnowledgeSourceKind::Conversation) return std::unexpected(KnowledgeError::conversation_source());
  if (content.grounding) {
    if (auto valid = validate_unit_evidence_set(*content.grounding, source); !valid) return valid;
  }
  if (content.details) {
    if (auto valid = validate_typed_payload(*content.details, content.statement, content.kind); !valid) return valid;
  }
  if (!utf8::is_white_space_only(content.supporting_excerpt)) {
    if (source.text.find(content.supporting_excerpt) == std::string::npos) {
      return std::unexpected(KnowledgeError::excerpt_not_in_source());
    }
  } else if (source.images.empty()) {
    return std::unexpected(KnowledgeError::excerpt_required());
  }
  return {};
}

Result<void> validate_unit_evidence_set(const Grounding& grounding, const SourceRecord& source) {
  const auto& evidence = grounding.evidence;
  const bool cites_own_source = std::any_of(evidence.begin(), evidence.end(),
                                            [&](const EvidenceReference& e) { return e.source_id == source.id; });
  if (grounding.version != 2 || evidence.empty() || evidence.size() > kMaxEvidence || !cites_own_source) {
    return std::unexpected(KnowledgeError::evidence_set_invalid());
  }
  std::set<std::string_view> seen;
  for (const EvidenceReference& reference : evidence) {
    if (!seen.insert(reference.id).second || evidence_identity(reference) != reference.id) {
      return std::unexpected(KnowledgeError::evidence_identities());
    }
    if (reference.origin != source.origin) return std::unexpected(KnowledgeError::mixed_authority_classes());
    if (reference.source_id == source.id) {
      if (auto valid = verify_evidence_selection(reference, source); !valid) return valid;
    }
  }
  return {};
}

}  // namespace tamrel::knowledge
