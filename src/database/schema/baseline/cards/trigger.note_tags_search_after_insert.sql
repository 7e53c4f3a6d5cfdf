CREATE TRIGGER note_tags_search_after_insert AFTER INSERT ON note_tags
BEGIN
  UPDATE card_search_fts
  SET tags = COALESCE((SELECT group_concat(t.name, ' ') FROM note_tags nt JOIN tags t ON t.id = nt.tag_id
                       WHERE nt.note_id = NEW.note_id), '')
  WHERE rowid = (SELECT rowid FROM notes WHERE id = NEW.note_id);
END;
