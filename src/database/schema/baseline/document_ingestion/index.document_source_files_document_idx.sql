CREATE INDEX document_source_files_document_idx ON document_source_files (document_id, file_ordinal);
