CREATE TABLE note_assets (
  note_id TEXT NOT NULL REFERENCES notes (id) ON DELETE CASCADE,
  asset_id TEXT NOT NULL REFERENCES assets (id) ON DELETE RESTRICT,
  side TEXT NOT NULL CHECK (side IN ('front', 'back', 'content')),
  PRIMARY KEY (note_id, asset_id, side)
) STRICT;
