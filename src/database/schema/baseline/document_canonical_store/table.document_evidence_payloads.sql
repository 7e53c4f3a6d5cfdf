CREATE TABLE document_evidence_payloads (
  sha256 TEXT PRIMARY KEY CHECK (length(sha256) = 64),
  payload_json TEXT NOT NULL CHECK (json_valid(payload_json))
) STRICT;
