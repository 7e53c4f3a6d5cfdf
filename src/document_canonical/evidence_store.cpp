#include "document_canonical/evidence_store.h"

namespace tamrel::document_canonical {
namespace {

class RefusingDocumentEvidenceWriter final : public DocumentEvidenceWriter {
 public:
  Result<void> write_document_evidence(sqlite::Connection&, std::string_view, std::span<const CanonicalBlock>,
                                       const BlockAttributeObjects&) const override {
    return std::unexpected(invalid_canonical_evidence());
  }
};

}  // namespace

CommandError invalid_canonical_evidence() {
  return {"invalid_canonical_evidence", "Stored canonical evidence is unsupported, corrupt, or inconsistent."};
}

const DocumentEvidenceWriter& refusing_document_evidence_writer() {
  static const RefusingDocumentEvidenceWriter writer;
  return writer;
}

}  // namespace tamrel::document_canonical
