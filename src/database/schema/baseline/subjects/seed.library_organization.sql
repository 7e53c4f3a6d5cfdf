INSERT INTO library_organization (singleton_id, revision, updated_at) VALUES (1, 1, 0);
