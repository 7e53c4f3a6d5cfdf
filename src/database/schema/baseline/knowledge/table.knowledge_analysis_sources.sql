CREATE TABLE knowledge_analysis_sources (
  window_id TEXT NOT NULL REFERENCES knowledge_analysis_windows(id) ON DELETE CASCADE,
  source_id TEXT NOT NULL REFERENCES knowledge_sources(id) ON DELETE CASCADE,
  source_hash TEXT NOT NULL CHECK (length(source_hash) = 64),
  PRIMARY KEY (window_id, source_id)
) STRICT;
