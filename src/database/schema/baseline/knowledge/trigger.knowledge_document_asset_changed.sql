CREATE TRIGGER knowledge_document_asset_changed
AFTER UPDATE OF sha256 ON document_source_assets
WHEN NEW.sha256 IS NOT OLD.sha256
  AND NOT EXISTS (SELECT 1 FROM document_image_projection_writes WHERE document_id = OLD.document_id)
BEGIN
  UPDATE knowledge_sources SET active = 0 WHERE document_id = OLD.document_id AND active = 1;
END;
