CREATE TABLE document_evidence_occurrences (
  id TEXT PRIMARY KEY CHECK (length(id) = 32),
  document_id TEXT NOT NULL REFERENCES documents(id) ON DELETE CASCADE,
  block_index INTEGER CHECK (block_index IS NULL OR block_index >= 0),
  source_file_sha256 TEXT NOT NULL CHECK (length(source_file_sha256) = 64),
  source_unit_number INTEGER NOT NULL CHECK (source_unit_number >= 1),
  payload_sha256 TEXT NOT NULL REFERENCES document_evidence_payloads(sha256),
  location_json TEXT NOT NULL CHECK (json_valid(location_json)),
  identity_state TEXT NOT NULL CHECK (identity_state IN ('exact', 'ambiguous')),
  UNIQUE (document_id, block_index)
) STRICT;
