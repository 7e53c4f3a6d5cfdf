CREATE TABLE question_attempts (
  instance_id TEXT PRIMARY KEY CHECK (length(instance_id) = 32),
  session_id TEXT,
  card_id TEXT NOT NULL,
  note_id TEXT NOT NULL REFERENCES notes (id) ON DELETE CASCADE,
  question_kind TEXT NOT NULL CHECK (question_kind IN ('single_choice', 'select_all', 'true_false',
    'matching', 'grouping', 'ordering', 'image_occlusion')),
  instance_hash TEXT NOT NULL CHECK (length(instance_hash) = 64),
  revision INTEGER NOT NULL CHECK (revision >= 1),
  phase TEXT NOT NULL CHECK (phase IN ('answering', 'checked', 'revealed')),
  assisted INTEGER NOT NULL CHECK (assisted IN (0, 1)),
  checkpoint_json TEXT NOT NULL
    CHECK (json_valid(checkpoint_json) AND length(CAST(checkpoint_json AS BLOB)) <= 4000000),
  first_checked_at INTEGER CHECK (first_checked_at IS NULL OR first_checked_at >= 0),
  verdict TEXT CHECK (verdict IS NULL OR verdict IN ('correct', 'incorrect', 'incomplete')),
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  UNIQUE (session_id, card_id),
  CHECK (json_extract(checkpoint_json, '$.revision') IS revision),
  CHECK (json_extract(checkpoint_json, '$.assisted') IS assisted),
  CHECK (json_extract(checkpoint_json, '$.state.phase') IS phase),
  CHECK (
    (phase = 'answering' AND first_checked_at IS NULL AND verdict IS NULL)
    OR (phase = 'checked' AND first_checked_at IS NOT NULL AND verdict IS NOT NULL)
    OR (phase = 'revealed' AND first_checked_at IS NOT NULL AND verdict IS NULL)
  )
) STRICT;
