CREATE INDEX document_source_blocks_unit_idx ON document_source_blocks (document_id, source_unit_number, block_ordinal);
