CREATE TRIGGER deck_library_revision_after_visibility_change AFTER UPDATE OF deleted_at, archived_at ON decks
WHEN OLD.deleted_at IS NOT NEW.deleted_at OR OLD.archived_at IS NOT NEW.archived_at
BEGIN
  UPDATE library_organization
  SET revision = revision + 1, updated_at = max(updated_at, NEW.updated_at)
  WHERE singleton_id = 1;
END;
