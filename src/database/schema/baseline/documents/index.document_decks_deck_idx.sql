CREATE INDEX document_decks_deck_idx ON document_decks (deck_id);
