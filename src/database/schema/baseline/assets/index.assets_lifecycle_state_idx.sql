CREATE INDEX assets_lifecycle_state_idx ON assets (lifecycle_state, updated_at);
