CREATE TRIGGER document_evidence_payload_immutable
BEFORE UPDATE ON document_evidence_payloads
BEGIN
  SELECT RAISE(ABORT, 'Canonical evidence payloads are immutable');
END;
