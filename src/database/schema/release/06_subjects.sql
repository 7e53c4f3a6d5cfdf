-- Release migration 6: subjects.
ALTER TABLE decks ADD COLUMN subject_id TEXT REFERENCES document_collections (id) ON DELETE SET NULL;
ALTER TABLE documents ADD COLUMN subject_id TEXT REFERENCES document_collections (id) ON DELETE SET NULL;
CREATE TABLE card_merges (
  retired_card_id TEXT PRIMARY KEY REFERENCES cards (id) ON DELETE CASCADE,
  surviving_card_id TEXT NOT NULL REFERENCES cards (id) ON DELETE CASCADE,
  created_at INTEGER NOT NULL
) STRICT;
CREATE TABLE document_study_ranges (
  id TEXT PRIMARY KEY CHECK (length(id) = 32),
  document_id TEXT NOT NULL REFERENCES documents (id) ON DELETE CASCADE,
  unit_kind TEXT NOT NULL
    CHECK (unit_kind IN ('page', 'slide', 'chapter', 'section', 'segment', 'image', 'time_segment')),
  start_unit INTEGER NOT NULL CHECK (start_unit >= 1),
  end_unit INTEGER NOT NULL CHECK (end_unit >= start_unit),
  source_sha256 TEXT NOT NULL CHECK (length(source_sha256) = 64),
  created_at INTEGER NOT NULL,
  UNIQUE (document_id, unit_kind, start_unit, end_unit)
) STRICT;
CREATE TABLE subject_filing_reviews (
  entity_kind TEXT NOT NULL CHECK (entity_kind IN ('subject', 'deck', 'document', 'note')),
  entity_id TEXT NOT NULL CHECK (length(entity_id) BETWEEN 1 AND 128),
  reason TEXT NOT NULL CHECK (reason IN (
    'same_name_not_merged', 'bundle_of_several_collections', 'moved_to_collection_subject',
    'documents_in_several_subjects', 'moved_to_document_subject', 'in_several_collections',
    'followed_generated_deck', 'copy_edited', 'original_missing', 'original_archived', 'card_mismatch',
    'ambiguous_origin', 'sync_filing_conflict', 'sync_edited_retired_copy')),
  detail_json TEXT NOT NULL DEFAULT '{}'
    CHECK (json_valid(detail_json) AND json_type(detail_json) = 'object' AND length(detail_json) <= 65536),
  dismissed_at INTEGER,
  PRIMARY KEY (entity_kind, entity_id)
) STRICT;
CREATE INDEX card_merges_surviving ON card_merges (surviving_card_id);
CREATE INDEX decks_subject_sort ON decks (deleted_at, archived_at, subject_id, sort_order, name COLLATE NOCASE);
CREATE INDEX documents_subject ON documents (subject_id, title COLLATE NOCASE, id);
CREATE TRIGGER card_merges_identity_insert BEFORE INSERT ON card_merges
WHEN NEW.retired_card_id = NEW.surviving_card_id
BEGIN
  SELECT RAISE(ABORT, 'A card cannot be merged into itself.');
END;
CREATE TRIGGER card_merges_identity_update BEFORE UPDATE OF retired_card_id, surviving_card_id ON card_merges
WHEN NEW.retired_card_id = NEW.surviving_card_id
BEGIN
  SELECT RAISE(ABORT, 'A card cannot be merged into itself.');
END;
CREATE TRIGGER card_merges_one_level_insert BEFORE INSERT ON card_merges
WHEN EXISTS (SELECT 1 FROM card_merges WHERE retired_card_id = NEW.surviving_card_id)
  OR EXISTS (SELECT 1 FROM card_merges WHERE surviving_card_id = NEW.retired_card_id)
BEGIN
  SELECT RAISE(ABORT, 'Card merges are one level deep.');
END;
CREATE TRIGGER card_merges_one_level_update BEFORE UPDATE OF retired_card_id, surviving_card_id ON card_merges
WHEN EXISTS (SELECT 1 FROM card_merges
             WHERE retired_card_id = NEW.surviving_card_id AND retired_card_id <> OLD.retired_card_id)
  OR EXISTS (SELECT 1 FROM card_merges
             WHERE surviving_card_id = NEW.retired_card_id AND retired_card_id <> OLD.retired_card_id)
BEGIN
  SELECT RAISE(ABORT, 'Card merges are one level deep.');
END;
CREATE TRIGGER document_study_ranges_follow_filing AFTER UPDATE OF subject_id ON documents
WHEN OLD.subject_id IS NOT NULL AND NEW.subject_id IS NULL
BEGIN
  DELETE FROM document_study_ranges WHERE document_id = NEW.id;
END;
CREATE TRIGGER knowledge_collection_view_document_subject_change AFTER UPDATE OF subject_id ON documents
WHEN OLD.subject_id IS NOT NEW.subject_id
BEGIN
  UPDATE knowledge_collection_views SET stale = 1
  WHERE collection_id IN (OLD.subject_id, NEW.subject_id);
END;
CREATE TRIGGER knowledge_collection_view_document_delete AFTER DELETE ON documents
WHEN OLD.subject_id IS NOT NULL
BEGIN
  UPDATE knowledge_collection_views SET stale = 1 WHERE collection_id = OLD.subject_id;
END;
CREATE TRIGGER knowledge_collection_view_study_range_insert AFTER INSERT ON document_study_ranges
BEGIN
  UPDATE knowledge_collection_views SET stale = 1
  WHERE collection_id = (SELECT subject_id FROM documents WHERE id = NEW.document_id);
END;
CREATE TRIGGER knowledge_collection_view_study_range_update AFTER UPDATE ON document_study_ranges
BEGIN
  UPDATE knowledge_collection_views SET stale = 1
  WHERE collection_id IN (SELECT subject_id FROM documents WHERE id IN (OLD.document_id, NEW.document_id));
END;
CREATE TRIGGER knowledge_collection_view_study_range_delete AFTER DELETE ON document_study_ranges
BEGIN
  UPDATE knowledge_collection_views SET stale = 1
  WHERE collection_id = (SELECT subject_id FROM documents WHERE id = OLD.document_id);
END;
