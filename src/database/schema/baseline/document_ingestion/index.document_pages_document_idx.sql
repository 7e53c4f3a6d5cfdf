CREATE INDEX document_pages_document_idx ON document_pages (document_id, page_number);
