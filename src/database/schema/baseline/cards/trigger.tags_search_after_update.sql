CREATE TRIGGER tags_search_after_update AFTER UPDATE OF name ON tags
BEGIN
  UPDATE card_search_fts
  SET tags = COALESCE((SELECT group_concat(t.name, ' ') FROM note_tags nt JOIN tags t ON t.id = nt.tag_id
                       WHERE nt.note_id = card_search_fts.note_id), '')
  WHERE rowid IN (SELECT n.rowid FROM notes n JOIN note_tags nt ON nt.note_id = n.id WHERE nt.tag_id = NEW.id);
END;
