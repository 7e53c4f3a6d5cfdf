CREATE TABLE document_outlines (
  document_id TEXT PRIMARY KEY REFERENCES documents(id) ON DELETE CASCADE,
  schema_version INTEGER NOT NULL CHECK (schema_version >= 1),
  prompt_version INTEGER NOT NULL CHECK (prompt_version >= 1),
  profile_id TEXT,
  provider_kind TEXT NOT NULL CHECK (length(provider_kind) BETWEEN 1 AND 80),
  model_id TEXT NOT NULL CHECK (length(model_id) BETWEEN 1 AND 300),
  profile_revision INTEGER NOT NULL CHECK (profile_revision >= 1),
  credential_epoch INTEGER NOT NULL CHECK (credential_epoch >= 0),
  extraction_backend TEXT NOT NULL CHECK (length(extraction_backend) BETWEEN 1 AND 80),
  outline_json TEXT NOT NULL CHECK (length(outline_json) <= 2097152),
  summary_text TEXT NOT NULL CHECK (length(summary_text) <= 100000),
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
) STRICT;
