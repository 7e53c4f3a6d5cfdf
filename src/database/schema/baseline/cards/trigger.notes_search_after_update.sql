CREATE TRIGGER notes_search_after_update AFTER UPDATE OF deck_id, front_text, back_text, deleted_at ON notes
BEGIN
  DELETE FROM card_search_fts WHERE rowid = OLD.rowid;
  INSERT INTO card_search_fts (rowid, note_id, deck_id, question, answer, tags)
  SELECT NEW.rowid, NEW.id, NEW.deck_id, NEW.front_text, NEW.back_text,
    COALESCE((SELECT group_concat(t.name, ' ') FROM note_tags nt JOIN tags t ON t.id = nt.tag_id
              WHERE nt.note_id = NEW.id), '')
  WHERE NEW.deleted_at IS NULL
    AND EXISTS (SELECT 1 FROM decks d
                WHERE d.id = NEW.deck_id AND d.deleted_at IS NULL AND d.archived_at IS NULL);
END;
