CREATE INDEX knowledge_units_source_idx ON knowledge_units (source_id, source_hash);
