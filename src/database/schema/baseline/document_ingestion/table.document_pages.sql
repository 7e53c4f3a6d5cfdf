CREATE TABLE document_pages (
  document_id TEXT NOT NULL REFERENCES documents(id) ON DELETE CASCADE,
  page_number INTEGER NOT NULL CHECK (page_number >= 1),
  plain_text TEXT NOT NULL CHECK (length(plain_text) <= 200000),
  text_sha256 TEXT NOT NULL CHECK (length(text_sha256) = 64),
  render_relative_path TEXT NOT NULL UNIQUE CHECK (length(render_relative_path) BETWEEN 1 AND 1024),
  render_mime_type TEXT NOT NULL CHECK (render_mime_type = 'image/png'),
  render_byte_size INTEGER NOT NULL CHECK (render_byte_size > 0),
  render_sha256 TEXT NOT NULL CHECK (length(render_sha256) = 64),
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  PRIMARY KEY (document_id, page_number)
) STRICT;
