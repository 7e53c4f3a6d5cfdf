CREATE TABLE document_source_assets (
  document_id TEXT NOT NULL REFERENCES documents(id) ON DELETE CASCADE,
  asset_id TEXT NOT NULL CHECK (length(asset_id) BETWEEN 1 AND 160),
  source_unit_number INTEGER,
  block_index INTEGER,
  role TEXT NOT NULL CHECK (role IN ('unit_render', 'original_note_image', 'embedded_image', 'diagram', 'chart',
                                     'equation_image', 'cover_image', 'thumbnail')),
  media_type TEXT NOT NULL CHECK (length(media_type) BETWEEN 3 AND 160),
  relative_path TEXT NOT NULL UNIQUE CHECK (length(relative_path) BETWEEN 1 AND 1024),
  byte_size INTEGER NOT NULL CHECK (byte_size > 0),
  sha256 TEXT NOT NULL CHECK (length(sha256) = 64),
  width INTEGER CHECK (width IS NULL OR width > 0),
  height INTEGER CHECK (height IS NULL OR height > 0),
  alt_text TEXT,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  PRIMARY KEY (document_id, asset_id),
  FOREIGN KEY (document_id, source_unit_number)
    REFERENCES document_source_units(document_id, unit_number) ON DELETE CASCADE,
  FOREIGN KEY (document_id, block_index)
    REFERENCES document_source_blocks(document_id, block_index) ON DELETE CASCADE
) STRICT;
