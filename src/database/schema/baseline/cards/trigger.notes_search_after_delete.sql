CREATE TRIGGER notes_search_after_delete AFTER DELETE ON notes
BEGIN
  DELETE FROM card_search_fts WHERE rowid = OLD.rowid;
END;
