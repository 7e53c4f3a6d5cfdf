CREATE TABLE document_image_projection_writes (
  document_id TEXT PRIMARY KEY NOT NULL REFERENCES document_image_sets(document_id) ON DELETE CASCADE
) STRICT;
