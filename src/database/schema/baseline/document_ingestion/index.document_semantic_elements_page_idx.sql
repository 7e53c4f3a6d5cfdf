CREATE INDEX document_semantic_elements_page_idx ON document_semantic_elements (document_id, page_number, element_index);
