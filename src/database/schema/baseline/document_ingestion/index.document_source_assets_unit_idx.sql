CREATE INDEX document_source_assets_unit_idx ON document_source_assets (document_id, source_unit_number, role);
