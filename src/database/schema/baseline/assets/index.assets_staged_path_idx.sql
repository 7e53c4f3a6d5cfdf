CREATE UNIQUE INDEX assets_staged_path_idx ON assets (staged_relative_path) WHERE staged_relative_path IS NOT NULL;
