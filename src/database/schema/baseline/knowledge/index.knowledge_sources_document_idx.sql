CREATE INDEX knowledge_sources_document_idx ON knowledge_sources (document_id, kind, active);
