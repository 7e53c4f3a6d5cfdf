CREATE INDEX knowledge_analysis_document_idx ON knowledge_analysis_windows (document_id, state);
