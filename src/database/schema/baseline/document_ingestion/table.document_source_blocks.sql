CREATE TABLE document_source_blocks (
  document_id TEXT NOT NULL REFERENCES documents(id) ON DELETE CASCADE,
  block_index INTEGER NOT NULL CHECK (block_index >= 0),
  block_ordinal INTEGER NOT NULL CHECK (block_ordinal >= 0),
  source_unit_number INTEGER NOT NULL CHECK (source_unit_number >= 1),
  role TEXT NOT NULL CHECK (role IN ('title', 'heading', 'paragraph', 'list_item', 'table', 'code_block', 'quote',
                                     'equation', 'caption', 'header', 'footer', 'speaker_note', 'footnote',
                                     'endnote', 'key_value', 'author_learning_objective', 'image',
                                     'image_description')),
  text TEXT NOT NULL,
  parent_heading TEXT,
  heading_path_json TEXT NOT NULL,
  geometry_json TEXT,
  confidence REAL CHECK (confidence IS NULL OR (confidence >= 0.0 AND confidence <= 1.0)),
  asset_ids_json TEXT NOT NULL,
  attributes_json TEXT NOT NULL,
  content_sha256 TEXT NOT NULL CHECK (length(content_sha256) = 64),
  created_at INTEGER NOT NULL,
  PRIMARY KEY (document_id, block_index),
  FOREIGN KEY (document_id, source_unit_number)
    REFERENCES document_source_units(document_id, unit_number) ON DELETE CASCADE
) STRICT;
