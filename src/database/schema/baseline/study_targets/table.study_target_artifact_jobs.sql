CREATE TABLE study_target_artifact_jobs (
  batch_id TEXT NOT NULL,
  artifact_kind TEXT NOT NULL CHECK (artifact_kind IN ('flashcards', 'study_guide')),
  state TEXT NOT NULL CHECK (state IN ('pending', 'running', 'committing', 'succeeded', 'failed',
    'canceled', 'suppressed', 'interrupted')),
  artifact_id TEXT,
  total_units INTEGER NOT NULL DEFAULT 0 CHECK (total_units >= 0),
  completed_units INTEGER NOT NULL DEFAULT 0 CHECK (completed_units >= 0 AND completed_units <= total_units),
  safe_error_code TEXT NOT NULL DEFAULT '' CHECK (length(safe_error_code) <= 80),
  safe_error_message TEXT NOT NULL DEFAULT '' CHECK (length(safe_error_message) <= 1000),
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL CHECK (updated_at >= created_at),
  completed_at INTEGER,
  PRIMARY KEY (batch_id, artifact_kind)
) STRICT;
