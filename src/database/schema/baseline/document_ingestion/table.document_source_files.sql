CREATE TABLE document_source_files (
  document_id TEXT NOT NULL REFERENCES documents(id) ON DELETE CASCADE,
  file_ordinal INTEGER NOT NULL CHECK (file_ordinal >= 1),
  original_filename TEXT NOT NULL CHECK (length(original_filename) BETWEEN 1 AND 255),
  media_type TEXT NOT NULL CHECK (length(media_type) BETWEEN 3 AND 160),
  relative_path TEXT NOT NULL UNIQUE CHECK (length(relative_path) BETWEEN 1 AND 1024),
  byte_size INTEGER NOT NULL CHECK (byte_size > 0),
  sha256 TEXT NOT NULL CHECK (length(sha256) = 64),
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  PRIMARY KEY (document_id, file_ordinal)
) STRICT;
