CREATE INDEX knowledge_sources_preparation_idx ON knowledge_sources (active, extracted_hash);
