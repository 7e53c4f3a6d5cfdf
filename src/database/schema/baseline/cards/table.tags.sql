CREATE TABLE tags (
  id TEXT PRIMARY KEY CHECK (length(id) = 32),
  name TEXT NOT NULL CHECK (length(trim(name)) BETWEEN 1 AND 64),
  normalized_name TEXT NOT NULL UNIQUE CHECK (length(trim(normalized_name)) BETWEEN 1 AND 64),
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
) STRICT;
