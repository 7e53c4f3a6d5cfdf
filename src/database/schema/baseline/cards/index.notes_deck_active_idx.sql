CREATE INDEX notes_deck_active_idx ON notes (deck_id, updated_at DESC) WHERE deleted_at IS NULL;
