CREATE TRIGGER note_tags_search_after_delete AFTER DELETE ON note_tags
BEGIN
  UPDATE card_search_fts
  SET tags = COALESCE((SELECT group_concat(t.name, ' ') FROM note_tags nt JOIN tags t ON t.id = nt.tag_id
                       WHERE nt.note_id = OLD.note_id), '')
  WHERE rowid = (SELECT rowid FROM notes WHERE id = OLD.note_id);
END;
