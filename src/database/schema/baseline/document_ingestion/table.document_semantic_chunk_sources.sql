CREATE TABLE document_semantic_chunk_sources (
  document_id TEXT NOT NULL REFERENCES documents(id) ON DELETE CASCADE,
  chunk_index INTEGER NOT NULL CHECK (chunk_index >= 0),
  text TEXT NOT NULL CHECK (length(text) <= 1000000),
  full_text TEXT NOT NULL CHECK (length(full_text) <= 1100000),
  source_locator_json TEXT NOT NULL,
  visual_asset_ids_json TEXT NOT NULL,
  element_types_json TEXT NOT NULL CHECK (length(element_types_json) <= 32000),
  heading_context TEXT CHECK (heading_context IS NULL OR length(heading_context) <= 2000),
  token_estimate INTEGER NOT NULL CHECK (token_estimate >= 0),
  is_oversized INTEGER NOT NULL CHECK (is_oversized IN (0, 1)),
  content_sha256 TEXT NOT NULL CHECK (length(content_sha256) = 64),
  canonical_schema_version INTEGER NOT NULL CHECK (canonical_schema_version >= 1),
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  PRIMARY KEY (document_id, chunk_index)
) STRICT;
