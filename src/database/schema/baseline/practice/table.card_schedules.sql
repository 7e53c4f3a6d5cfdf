CREATE TABLE card_schedules (
  card_id TEXT PRIMARY KEY REFERENCES cards (id) ON DELETE CASCADE,
  state INTEGER NOT NULL CHECK (state BETWEEN 0 AND 3),
  due_at INTEGER NOT NULL,
  stability REAL NOT NULL DEFAULT 0.0 CHECK (stability >= 0.0),
  difficulty REAL NOT NULL DEFAULT 0.0 CHECK (difficulty >= 0.0),
  elapsed_days INTEGER NOT NULL DEFAULT 0 CHECK (elapsed_days >= 0),
  scheduled_days INTEGER NOT NULL DEFAULT 0 CHECK (scheduled_days >= 0),
  reps INTEGER NOT NULL DEFAULT 0 CHECK (reps >= 0),
  lapses INTEGER NOT NULL DEFAULT 0 CHECK (lapses >= 0),
  last_review_at INTEGER NOT NULL,
  scheduler_name TEXT NOT NULL,
  scheduler_version TEXT NOT NULL,
  updated_at INTEGER NOT NULL,
  revision INTEGER NOT NULL DEFAULT 1 CHECK (revision >= 1)
) STRICT;
