CREATE INDEX cards_deck_active_idx ON cards (deck_id, updated_at DESC) WHERE deleted_at IS NULL;
