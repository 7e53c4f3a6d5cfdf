CREATE TABLE document_collections (
  id TEXT PRIMARY KEY CHECK (length(id) = 32),
  name TEXT NOT NULL CHECK (length(name) BETWEEN 1 AND 120),
  sort_order INTEGER NOT NULL CHECK (sort_order >= 0),
  archived_at INTEGER,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  revision INTEGER NOT NULL DEFAULT 1 CHECK (revision >= 1)
) STRICT;
