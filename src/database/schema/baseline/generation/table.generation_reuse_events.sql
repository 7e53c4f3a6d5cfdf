CREATE TABLE generation_reuse_events (
  id INTEGER PRIMARY KEY,
  operation_id TEXT NOT NULL REFERENCES generation_operations (id) ON DELETE CASCADE,
  stage TEXT NOT NULL CHECK (length(stage) BETWEEN 1 AND 80),
  cache_key TEXT NOT NULL CHECK (length(cache_key) = 64),
  created_at INTEGER NOT NULL
) STRICT;
