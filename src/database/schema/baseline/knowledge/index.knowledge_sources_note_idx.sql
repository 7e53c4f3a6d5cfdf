CREATE INDEX knowledge_sources_note_idx ON knowledge_sources (note_id, active);
