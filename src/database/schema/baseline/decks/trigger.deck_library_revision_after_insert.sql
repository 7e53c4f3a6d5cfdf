CREATE TRIGGER deck_library_revision_after_insert AFTER INSERT ON decks
BEGIN
  UPDATE library_organization
  SET revision = revision + 1, updated_at = max(updated_at, NEW.updated_at)
  WHERE singleton_id = 1;
END;
