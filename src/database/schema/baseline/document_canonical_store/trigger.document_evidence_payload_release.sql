CREATE TRIGGER document_evidence_payload_release
AFTER DELETE ON document_evidence_occurrences
WHEN NOT EXISTS (SELECT 1 FROM document_evidence_occurrences WHERE payload_sha256 = OLD.payload_sha256)
BEGIN
  DELETE FROM document_evidence_payloads WHERE sha256 = OLD.payload_sha256;
END;
