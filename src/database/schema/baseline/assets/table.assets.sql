CREATE TABLE assets (
  id TEXT PRIMARY KEY CHECK (length(id) = 32),
  original_filename TEXT NOT NULL,
  mime_type TEXT NOT NULL,
  byte_size INTEGER NOT NULL CHECK (byte_size >= 0),
  relative_path TEXT NOT NULL UNIQUE,
  created_at INTEGER NOT NULL,
  deleted_at INTEGER,
  lifecycle_state TEXT NOT NULL DEFAULT 'ready'
    CHECK (lifecycle_state IN ('staged', 'ready', 'missing', 'quarantined', 'deleted')),
  draft_id TEXT REFERENCES asset_drafts (id) ON DELETE SET NULL,
  staged_relative_path TEXT,
  quarantine_relative_path TEXT,
  ready_at INTEGER,
  verified_at INTEGER,
  updated_at INTEGER NOT NULL DEFAULT 0,
  lifecycle_reason TEXT NOT NULL DEFAULT ''
) STRICT;
