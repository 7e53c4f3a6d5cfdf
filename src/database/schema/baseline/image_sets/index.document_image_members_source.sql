CREATE INDEX document_image_members_source ON document_image_members (document_id, sha256);
