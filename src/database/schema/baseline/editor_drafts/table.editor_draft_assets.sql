CREATE TABLE editor_draft_assets (
  draft_id TEXT NOT NULL REFERENCES editor_drafts (id) ON DELETE CASCADE,
  asset_id TEXT NOT NULL REFERENCES assets (id) ON DELETE RESTRICT,
  PRIMARY KEY (draft_id, asset_id)
) STRICT;
