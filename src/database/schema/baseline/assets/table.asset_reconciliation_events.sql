CREATE TABLE asset_reconciliation_events (
  id TEXT PRIMARY KEY CHECK (length(id) = 32),
  asset_id TEXT REFERENCES assets (id) ON DELETE SET NULL,
  action TEXT NOT NULL CHECK (action IN ('staged', 'promoted', 'verified', 'missing', 'quarantined', 'restored',
    'deleted', 'orphan_quarantined')),
  from_path TEXT,
  to_path TEXT,
  detail TEXT NOT NULL DEFAULT '',
  occurred_at INTEGER NOT NULL
) STRICT;
