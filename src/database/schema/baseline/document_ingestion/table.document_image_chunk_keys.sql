CREATE TABLE document_image_chunk_keys (
  document_id TEXT NOT NULL REFERENCES document_image_sets(document_id) ON DELETE CASCADE,
  chunk_index INTEGER NOT NULL CHECK (chunk_index >= 0),
  stable_key TEXT NOT NULL CHECK (length(stable_key) BETWEEN 1 AND 120),
  evidence_sha256 TEXT NOT NULL CHECK (length(evidence_sha256) = 64),
  PRIMARY KEY (document_id, chunk_index),
  UNIQUE (document_id, stable_key)
) STRICT;
