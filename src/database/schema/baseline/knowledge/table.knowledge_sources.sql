CREATE TABLE knowledge_sources (
  id TEXT PRIMARY KEY CHECK (length(id) = 32),
  kind TEXT NOT NULL CHECK (kind IN ('document', 'card', 'guide', 'conversation')),
  owner_id TEXT NOT NULL CHECK (length(owner_id) = 32),
  segment_key TEXT NOT NULL CHECK (length(segment_key) BETWEEN 1 AND 160),
  parent_key TEXT NOT NULL CHECK (length(parent_key) BETWEEN 1 AND 160),
  owner_revision TEXT NOT NULL CHECK (length(owner_revision) BETWEEN 1 AND 160),
  content_hash TEXT NOT NULL CHECK (length(content_hash) = 64),
  record_json TEXT NOT NULL CHECK (json_valid(record_json) AND length(record_json) <= 262144),
  active INTEGER NOT NULL DEFAULT 1 CHECK (active IN (0, 1)),
  document_id TEXT REFERENCES documents (id) ON DELETE CASCADE,
  note_id TEXT REFERENCES notes (id) ON DELETE CASCADE,
  card_id TEXT,
  guide_id TEXT,
  conversation_id TEXT,
  turn_id TEXT,
  extraction_contract TEXT NOT NULL DEFAULT ''
    CHECK (length(extraction_contract) IN (0, 64)),
  extracted_hash TEXT NOT NULL DEFAULT '' CHECK (length(extracted_hash) IN (0, 64)),
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  UNIQUE (kind, owner_id, segment_key),
  CHECK (
    (kind = 'document' AND document_id = owner_id AND note_id IS NULL AND card_id IS NULL
      AND guide_id IS NULL AND conversation_id IS NULL AND turn_id IS NULL)
    OR (kind = 'card' AND card_id = owner_id AND note_id IS NOT NULL AND guide_id IS NULL
      AND conversation_id IS NULL AND turn_id IS NULL)
    OR (kind = 'guide' AND guide_id = owner_id AND document_id IS NOT NULL AND note_id IS NULL
      AND card_id IS NULL AND conversation_id IS NULL AND turn_id IS NULL)
    OR (kind = 'conversation' AND conversation_id = owner_id AND turn_id IS NOT NULL
      AND document_id IS NULL AND note_id IS NULL AND card_id IS NULL AND guide_id IS NULL)
  )
) STRICT;
