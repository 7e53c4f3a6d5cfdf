CREATE TABLE document_source_units (
  document_id TEXT NOT NULL REFERENCES documents(id) ON DELETE CASCADE,
  unit_number INTEGER NOT NULL CHECK (unit_number >= 1),
  unit_kind TEXT NOT NULL
    CHECK (unit_kind IN ('page', 'slide', 'chapter', 'section', 'segment', 'image', 'time_segment')),
  label TEXT NOT NULL CHECK (length(label) BETWEEN 1 AND 500),
  title TEXT,
  plain_text TEXT NOT NULL,
  text_sha256 TEXT NOT NULL CHECK (length(text_sha256) = 64),
  source_file_ordinal INTEGER NOT NULL,
  locator_json TEXT NOT NULL,
  extraction_confidence REAL
    CHECK (extraction_confidence IS NULL OR (extraction_confidence >= 0.0 AND extraction_confidence <= 1.0)),
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  PRIMARY KEY (document_id, unit_number),
  FOREIGN KEY (document_id, source_file_ordinal)
    REFERENCES document_source_files(document_id, file_ordinal) ON DELETE RESTRICT
) STRICT;
