#include "knowledge/evidence.h"

#include <algorithm>

#include "base/hash.h"
#include "base/json/writer.h"
#include "base/utf8.h"
#include "knowledge/knowledge_errors.h"

namespace tamrel::knowledge {
namespace {

bool on_character_boundary(std::string_view text, std::uint64_t offset) {
  if (offset > text.size()) return false;
  return offset == text.size() || (static_cast<unsigned char>(text[offset]) & 0xC0) != 0x80;
}

Result<void> verify_text_span(const EvidenceReference& evidence, const document_canonical::TextSelector& selector,
                              std::string_view text) {
  if (selector.start_byte >= selector.end_byte || !on_character_boundary(text, selector.start_byte) ||
      !on_character_boundary(text, selector.end_byte) ||
      text.substr(selector.start_byte, selector.end_byte - selector.start_byte) != evidence.excerpt ||
      utf8::is_white_space_only(evidence.excerpt)) {
    return std::unexpected(KnowledgeError::text_evidence_span());
  }
  return {};
}

}  // namespace

std::string evidence_identity(const EvidenceReference& evidence) {
  std::string text = "[2,";
  json::append_string(text, evidence.source_id);
  text.push_back(',');
  json::append_string(text, evidence.source_hash);
  text.push_back(',');
  document_canonical::write_evidence_selector_json(text, evidence.selector);
  text.push_back(']');
  std::string digest = sha256_hex(text);
  digest.resize(32);
  return digest;
}

Result<void> verify_evidence_selection(const EvidenceReference& evidence, const SourceRecord& source) {
  if (evidence.source_id != source.id || evidence.source_hash != source.content_hash ||
      evidence.origin != source.origin || evidence.locator != source.locator ||
      evidence_identity(evidence) != evidence.id) {
    return std::unexpected(KnowledgeError::evidence_revision_mismatch());
  }
  if (const auto* text = std::get_if<document_canonical::TextSelector>(&evidence.selector)) {
    return verify_text_span(evidence, *text, source.text);
  }
  const auto& image = std::get<document_canonical::ImageSelector>(evidence.selector).image;
  if (!evidence.excerpt.empty() ||
      std::find(source.images.begin(), source.images.end(), image) == source.images.end()) {
    return std::unexpected(KnowledgeError::image_evidence());
  }
  return {};
}

}  // namespace tamrel::knowledge
