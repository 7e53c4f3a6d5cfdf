CREATE TABLE asset_drafts (
  id TEXT PRIMARY KEY CHECK (length(id) = 32),
  purpose TEXT NOT NULL CHECK (purpose IN ('card', 'template', 'import')),
  owner_id TEXT,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  expires_at INTEGER NOT NULL CHECK (expires_at >= created_at),
  committed_at INTEGER CHECK (committed_at IS NULL OR committed_at >= created_at),
  canceled_at INTEGER CHECK (canceled_at IS NULL OR canceled_at >= created_at),
  retention_mode TEXT NOT NULL DEFAULT 'ephemeral' CHECK (retention_mode IN ('ephemeral', 'persistent_editor')),
  editor_draft_id TEXT,
  CHECK (committed_at IS NULL OR canceled_at IS NULL)
) STRICT;
