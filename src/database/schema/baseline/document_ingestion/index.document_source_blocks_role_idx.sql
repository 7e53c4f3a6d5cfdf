CREATE INDEX document_source_blocks_role_idx ON document_source_blocks (document_id, role, source_unit_number);
