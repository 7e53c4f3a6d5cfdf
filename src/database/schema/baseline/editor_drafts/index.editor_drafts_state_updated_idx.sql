CREATE INDEX editor_drafts_state_updated_idx ON editor_drafts (state, updated_at DESC);
