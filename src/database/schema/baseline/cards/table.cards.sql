CREATE TABLE cards (
  id TEXT PRIMARY KEY CHECK (length(id) = 32),
  note_id TEXT NOT NULL REFERENCES notes (id) ON DELETE CASCADE,
  deck_id TEXT NOT NULL REFERENCES decks (id) ON DELETE CASCADE,
  direction TEXT NOT NULL DEFAULT 'forward' CHECK (direction IN ('forward', 'reverse')),
  template_ordinal INTEGER NOT NULL DEFAULT 0 CHECK (template_ordinal >= 0),
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  suspended_at INTEGER,
  deleted_at INTEGER,
  buried_until INTEGER,
  archive_suspended_at INTEGER,
  UNIQUE (note_id, direction, template_ordinal)
) STRICT;
