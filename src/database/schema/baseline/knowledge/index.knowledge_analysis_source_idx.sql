CREATE INDEX knowledge_analysis_source_idx ON knowledge_analysis_sources (source_id, window_id);
