CREATE TABLE document_decks (
  document_id TEXT NOT NULL REFERENCES documents(id) ON DELETE CASCADE,
  deck_id TEXT NOT NULL REFERENCES decks(id) ON DELETE CASCADE,
  job_id TEXT,
  created_at INTEGER NOT NULL,
  PRIMARY KEY (document_id, deck_id)
) STRICT;
