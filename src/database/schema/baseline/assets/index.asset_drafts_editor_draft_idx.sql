CREATE UNIQUE INDEX asset_drafts_editor_draft_idx ON asset_drafts (editor_draft_id) WHERE editor_draft_id IS NOT NULL;
