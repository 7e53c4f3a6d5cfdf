CREATE INDEX document_semantic_chunks_pages_idx ON document_semantic_chunks (document_id, chunk_index);
