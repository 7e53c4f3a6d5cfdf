CREATE INDEX document_semantic_elements_type_idx ON document_semantic_elements (document_id, element_type, page_number);
