CREATE TABLE knowledge_units (
  id TEXT PRIMARY KEY CHECK (length(id) = 32),
  source_id TEXT NOT NULL REFERENCES knowledge_sources (id) ON DELETE CASCADE,
  source_hash TEXT NOT NULL CHECK (length(source_hash) = 64),
  content_hash TEXT NOT NULL CHECK (length(content_hash) = 64),
  record_json TEXT NOT NULL CHECK (json_valid(record_json) AND length(record_json) <= 65536),
  extraction_contract TEXT NOT NULL CHECK (length(extraction_contract) = 64),
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  UNIQUE (source_id, content_hash)
) STRICT;
