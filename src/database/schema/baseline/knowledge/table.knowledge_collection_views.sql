CREATE TABLE knowledge_collection_views (
  collection_id TEXT PRIMARY KEY REFERENCES document_collections (id) ON DELETE CASCADE,
  snapshot_id TEXT NOT NULL CHECK (length(snapshot_id) = 64),
  analysis_hash TEXT NOT NULL CHECK (length(analysis_hash) = 64),
  view_version INTEGER NOT NULL CHECK (view_version = 1),
  synthesis_json TEXT NOT NULL
    CHECK (json_valid(synthesis_json) AND length(CAST(synthesis_json AS BLOB)) <= 2097152),
  reduced INTEGER NOT NULL CHECK (reduced IN (0, 1)),
  stale INTEGER NOT NULL DEFAULT 0 CHECK (stale IN (0, 1)),
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  reduction_request_key TEXT CHECK (reduction_request_key IS NULL OR length(reduction_request_key) = 64)
) STRICT;
