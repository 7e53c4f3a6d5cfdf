CREATE TABLE document_outline_checkpoints (
  document_id TEXT NOT NULL REFERENCES documents(id) ON DELETE CASCADE,
  contract_key TEXT NOT NULL CHECK (length(contract_key) = 64),
  window_index INTEGER NOT NULL CHECK (window_index >= 0),
  source_sha256 TEXT NOT NULL CHECK (length(source_sha256) = 64),
  result_json TEXT NOT NULL CHECK (length(result_json) <= 2097152),
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  PRIMARY KEY (document_id, contract_key, window_index)
) STRICT;
