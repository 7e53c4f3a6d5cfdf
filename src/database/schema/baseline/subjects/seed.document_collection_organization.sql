INSERT INTO document_collection_organization (singleton_id, revision, updated_at) VALUES (1, 1, 0);
