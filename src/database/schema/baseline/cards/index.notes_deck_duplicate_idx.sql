CREATE INDEX notes_deck_duplicate_idx ON notes (deck_id, duplicate_hash) WHERE deleted_at IS NULL;
