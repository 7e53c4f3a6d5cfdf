CREATE TRIGGER knowledge_document_chunk_deleted
AFTER DELETE ON document_semantic_chunk_sources
WHEN NOT EXISTS (SELECT 1 FROM document_image_projection_writes WHERE document_id = OLD.document_id)
BEGIN
  DELETE FROM knowledge_sources
  WHERE kind = 'document' AND document_id = OLD.document_id AND parent_key = CAST(OLD.chunk_index AS TEXT);
END;
