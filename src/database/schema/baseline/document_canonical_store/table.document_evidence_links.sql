CREATE TABLE document_evidence_links (
  occurrence_id TEXT NOT NULL REFERENCES document_evidence_occurrences(id) ON DELETE CASCADE,
  target_node INTEGER NOT NULL CHECK (target_node BETWEEN 0 AND 999999),
  kind TEXT NOT NULL CHECK (kind IN ('footnote', 'citation', 'internal_link', 'caption', 'label', 'contents',
                                     'cross_reference')),
  target_occurrence_id TEXT REFERENCES document_evidence_occurrences(id) ON DELETE SET NULL,
  PRIMARY KEY (occurrence_id, target_node, kind)
) STRICT;
