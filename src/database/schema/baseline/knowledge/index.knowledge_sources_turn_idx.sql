CREATE INDEX knowledge_sources_turn_idx ON knowledge_sources (turn_id);
