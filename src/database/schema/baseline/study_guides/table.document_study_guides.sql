CREATE TABLE document_study_guides (
  id TEXT PRIMARY KEY CHECK (length(id) = 32),
  document_id TEXT NOT NULL REFERENCES documents(id) ON DELETE CASCADE,
  plan_id TEXT NOT NULL,
  job_id TEXT,
  revision INTEGER NOT NULL CHECK (revision >= 1),
  schema_version INTEGER NOT NULL CHECK (schema_version >= 1),
  prompt_version INTEGER NOT NULL CHECK (prompt_version >= 1),
  assembly_version INTEGER NOT NULL CHECK (assembly_version >= 1),
  overview_json TEXT NOT NULL CHECK (length(overview_json) <= 1048576),
  overview_text TEXT NOT NULL CHECK (length(overview_text) <= 200000),
  state TEXT NOT NULL CHECK (state IN ('active', 'superseded')),
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  published_at INTEGER NOT NULL,
  UNIQUE (document_id, revision)
) STRICT;
