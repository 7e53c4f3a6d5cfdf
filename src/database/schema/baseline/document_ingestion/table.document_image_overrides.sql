CREATE TABLE document_image_overrides (
  document_id TEXT NOT NULL REFERENCES document_image_sets(document_id) ON DELETE CASCADE,
  member_id TEXT NOT NULL REFERENCES document_image_members(id) ON DELETE CASCADE,
  region_id TEXT NOT NULL CHECK (length(region_id) = 64),
  action TEXT NOT NULL CHECK (action IN ('include', 'exclude', 'metadata')),
  PRIMARY KEY (document_id, region_id)
) STRICT;
