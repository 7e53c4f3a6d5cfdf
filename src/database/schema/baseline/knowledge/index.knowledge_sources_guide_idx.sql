CREATE INDEX knowledge_sources_guide_idx ON knowledge_sources (guide_id, parent_key, active);
