CREATE INDEX assets_draft_idx ON assets (draft_id) WHERE draft_id IS NOT NULL;
