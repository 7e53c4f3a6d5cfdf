CREATE TABLE notes (
  id TEXT PRIMARY KEY CHECK (length(id) = 32),
  deck_id TEXT NOT NULL,
  note_type TEXT NOT NULL DEFAULT 'basic' CHECK (note_type IN ('basic', 'cloze', 'interactive')),
  content_format TEXT NOT NULL DEFAULT 'tiptap-json'
    CHECK (content_format IN ('tiptap-json', 'question-json')),
  content_schema_version INTEGER NOT NULL DEFAULT 1 CHECK (content_schema_version >= 1),
  front_doc TEXT,
  back_doc TEXT,
  front_text TEXT NOT NULL,
  back_text TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  deleted_at INTEGER,
  revision INTEGER NOT NULL DEFAULT 1 CHECK (revision >= 1),
  duplicate_hash TEXT NOT NULL DEFAULT '',
  reverse_enabled INTEGER NOT NULL DEFAULT 0 CHECK (reverse_enabled IN (0, 1)),
  cloze_source TEXT NOT NULL DEFAULT '',
  cloze_mode TEXT NOT NULL DEFAULT 'one_at_a_time'
    CHECK (cloze_mode IN ('one_at_a_time', 'all_together')),
  question_definition TEXT,
  CHECK (
    (note_type IN ('basic', 'cloze') AND content_format = 'tiptap-json'
      AND front_doc IS NOT NULL AND back_doc IS NOT NULL AND question_definition IS NULL)
    OR
    (note_type = 'interactive' AND content_format = 'question-json' AND content_schema_version = 1
      AND front_doc IS NULL AND back_doc IS NULL AND question_definition IS NOT NULL
      AND length(CAST(question_definition AS BLOB)) <= 1000000
      AND json_valid(question_definition) AND json_type(question_definition) = 'object'
      AND json_extract(question_definition, '$.schemaVersion') IS 1
      AND reverse_enabled = 0 AND cloze_source = '')
  )
) STRICT;
