CREATE INDEX document_source_units_kind_idx ON document_source_units (document_id, unit_kind, unit_number);
