CREATE UNIQUE INDEX assets_quarantine_path_idx ON assets (quarantine_relative_path) WHERE quarantine_relative_path IS NOT NULL;
