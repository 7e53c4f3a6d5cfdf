CREATE TRIGGER notes_search_after_insert AFTER INSERT ON notes
WHEN NEW.deleted_at IS NULL
BEGIN
  INSERT INTO card_search_fts (rowid, note_id, deck_id, question, answer, tags)
  VALUES (NEW.rowid, NEW.id, NEW.deck_id, NEW.front_text, NEW.back_text, '');
END;
