CREATE TABLE document_image_receipts (
  document_id TEXT PRIMARY KEY REFERENCES document_image_sets(document_id) ON DELETE CASCADE,
  manifest_sha256 TEXT NOT NULL CHECK (length(manifest_sha256) = 64),
  filter_revision INTEGER NOT NULL CHECK (filter_revision >= 1),
  version INTEGER NOT NULL CHECK (version = 1),
  payload_json TEXT NOT NULL CHECK (length(CAST(payload_json AS BLOB)) BETWEEN 1 AND 16777216),
  payload_sha256 TEXT NOT NULL CHECK (length(payload_sha256) = 64)
) STRICT;
