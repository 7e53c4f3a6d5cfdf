CREATE TRIGGER document_evidence_link_authority
BEFORE INSERT ON document_evidence_links
WHEN NEW.target_occurrence_id IS NOT NULL
BEGIN
  SELECT RAISE(ABORT, 'Evidence links must retain their source document')
  WHERE (SELECT document_id FROM document_evidence_occurrences WHERE id = NEW.occurrence_id)
     IS NOT (SELECT document_id FROM document_evidence_occurrences WHERE id = NEW.target_occurrence_id);
END;
