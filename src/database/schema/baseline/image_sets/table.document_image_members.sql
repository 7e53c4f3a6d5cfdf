CREATE TABLE document_image_members (
  id TEXT PRIMARY KEY NOT NULL CHECK (length(id) = 32),
  document_id TEXT NOT NULL REFERENCES document_image_sets(document_id) ON DELETE CASCADE,
  position INTEGER NOT NULL CHECK (position >= 0 AND position < 256),
  original_filename TEXT NOT NULL CHECK (length(original_filename) BETWEEN 1 AND 255),
  media_type TEXT NOT NULL CHECK (media_type IN ('image/png', 'image/jpeg', 'image/webp')),
  relative_path TEXT NOT NULL UNIQUE,
  byte_size INTEGER NOT NULL CHECK (byte_size BETWEEN 1 AND 26214400),
  sha256 TEXT NOT NULL CHECK (length(sha256) = 64),
  width INTEGER NOT NULL CHECK (width BETWEEN 1 AND 8192),
  height INTEGER NOT NULL CHECK (height BETWEEN 1 AND 8192),
  pixel_sha256 TEXT NOT NULL CHECK (length(pixel_sha256) = 64),
  pixel_contract TEXT NOT NULL CHECK (length(pixel_contract) BETWEEN 1 AND 160),
  quarter_turns INTEGER NOT NULL DEFAULT 0 CHECK (quarter_turns BETWEEN 0 AND 3),
  inclusion_json TEXT CHECK (inclusion_json IS NULL OR length(inclusion_json) <= 512),
  UNIQUE (document_id, position),
  CHECK (width * height <= 16000000)
) STRICT;
