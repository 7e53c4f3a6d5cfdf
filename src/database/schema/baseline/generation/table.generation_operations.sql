CREATE TABLE generation_operations (
  id TEXT PRIMARY KEY CHECK (length(id) = 32),
  purpose TEXT NOT NULL CHECK (length(purpose) BETWEEN 1 AND 80),
  document_id TEXT REFERENCES documents (id) ON DELETE CASCADE,
  collection_id TEXT,
  started_at INTEGER NOT NULL,
  finished_at INTEGER,
  state TEXT NOT NULL CHECK (state IN ('running', 'complete', 'failed', 'interrupted')),
  outcome_json TEXT CHECK (outcome_json IS NULL
    OR (json_valid(outcome_json) AND json_type(outcome_json) = 'object' AND length(outcome_json) <= 1024)),
  CHECK (document_id IS NULL OR collection_id IS NULL)
) STRICT;
