CREATE INDEX knowledge_sources_card_idx ON knowledge_sources (card_id, active);
