CREATE INDEX knowledge_sources_conversation_idx ON knowledge_sources (conversation_id, active);
