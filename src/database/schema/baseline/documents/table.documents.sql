CREATE TABLE documents (
  id TEXT PRIMARY KEY CHECK (length(id) = 32),
  title TEXT NOT NULL CHECK (length(trim(title)) BETWEEN 1 AND 200),
  original_filename TEXT NOT NULL CHECK (length(trim(original_filename)) BETWEEN 1 AND 255),
  mime_type TEXT NOT NULL DEFAULT 'application/pdf' CHECK (mime_type = 'application/pdf'),
  source_media_type TEXT NOT NULL DEFAULT 'application/pdf'
    CHECK (length(source_media_type) BETWEEN 3 AND 160),
  byte_size INTEGER NOT NULL CHECK (byte_size > 0),
  sha256 TEXT NOT NULL UNIQUE CHECK (length(sha256) = 64),
  source_relative_path TEXT NOT NULL UNIQUE CHECK (length(source_relative_path) BETWEEN 1 AND 1024),
  staged_relative_path TEXT
    CHECK (staged_relative_path IS NULL OR length(staged_relative_path) BETWEEN 1 AND 1024),
  lifecycle_state TEXT NOT NULL CHECK (lifecycle_state IN ('processing', 'ready', 'failed', 'archived')),
  source_format TEXT NOT NULL DEFAULT 'pdf' CHECK (length(source_format) BETWEEN 1 AND 40),
  source_unit_kind TEXT NOT NULL DEFAULT 'page' CHECK (length(source_unit_kind) BETWEEN 1 AND 40),
  source_unit_count INTEGER NOT NULL DEFAULT 0 CHECK (source_unit_count >= 0),
  extracted_source_unit_count INTEGER NOT NULL DEFAULT 0 CHECK (extracted_source_unit_count >= 0),
  visualized_source_unit_count INTEGER NOT NULL DEFAULT 0 CHECK (visualized_source_unit_count >= 0),
  source_asset_count INTEGER NOT NULL DEFAULT 0 CHECK (source_asset_count >= 0),
  source_file_count INTEGER NOT NULL DEFAULT 1 CHECK (source_file_count >= 1),
  page_count INTEGER NOT NULL DEFAULT 0 CHECK (page_count >= 0),
  extracted_page_count INTEGER NOT NULL DEFAULT 0
    CHECK (extracted_page_count >= 0 AND extracted_page_count <= page_count),
  rendered_page_count INTEGER NOT NULL DEFAULT 0
    CHECK (rendered_page_count >= 0 AND rendered_page_count <= page_count),
  extraction_mode TEXT NOT NULL DEFAULT 'native'
    CHECK (extraction_mode IN ('native', 'page_text_fallback', 'ocr_fallback')),
  ocr_page_count INTEGER NOT NULL DEFAULT 0 CHECK (ocr_page_count >= 0),
  ocr_completed_page_count INTEGER NOT NULL DEFAULT 0 CHECK (ocr_completed_page_count >= 0),
  ocr_mean_confidence REAL
    CHECK (ocr_mean_confidence IS NULL OR (ocr_mean_confidence >= 0.0 AND ocr_mean_confidence <= 1.0)),
  ocr_engine TEXT NOT NULL DEFAULT '' CHECK (length(ocr_engine) <= 120),
  extraction_backend TEXT NOT NULL DEFAULT 'legacy' CHECK (length(extraction_backend) BETWEEN 1 AND 80),
  render_backend TEXT NOT NULL DEFAULT 'legacy' CHECK (length(render_backend) BETWEEN 1 AND 80),
  adapter_backend TEXT NOT NULL DEFAULT 'legacy-pdf-adapter-v0'
    CHECK (length(adapter_backend) BETWEEN 1 AND 160),
  canonical_schema_version INTEGER NOT NULL DEFAULT 1 CHECK (canonical_schema_version >= 1),
  semantic_element_count INTEGER NOT NULL DEFAULT 0 CHECK (semantic_element_count >= 0),
  semantic_chunk_count INTEGER NOT NULL DEFAULT 0 CHECK (semantic_chunk_count >= 0),
  outline_state TEXT NOT NULL DEFAULT 'pending'
    CHECK (outline_state IN ('pending', 'building', 'ready', 'failed')),
  scale_mode TEXT NOT NULL DEFAULT 'standard' CHECK (scale_mode IN ('standard', 'large')),
  estimated_source_tokens INTEGER NOT NULL DEFAULT 0 CHECK (estimated_source_tokens >= 0),
  outline_window_count INTEGER NOT NULL DEFAULT 0 CHECK (outline_window_count >= 0),
  outline_completed_window_count INTEGER NOT NULL DEFAULT 0 CHECK (outline_completed_window_count >= 0),
  generation_window_count INTEGER NOT NULL DEFAULT 0 CHECK (generation_window_count >= 0),
  generation_completed_window_count INTEGER NOT NULL DEFAULT 0
    CHECK (generation_completed_window_count >= 0),
  generated_note_count INTEGER NOT NULL DEFAULT 0 CHECK (generated_note_count >= 0),
  generated_card_count INTEGER NOT NULL DEFAULT 0 CHECK (generated_card_count >= 0),
  generated_deck_id TEXT REFERENCES decks(id) ON DELETE SET NULL,
  safe_error_code TEXT NOT NULL DEFAULT '' CHECK (length(safe_error_code) <= 80),
  safe_error_message TEXT NOT NULL DEFAULT '' CHECK (length(safe_error_message) <= 1000),
  processing_started_at INTEGER,
  processing_duration_ms INTEGER CHECK (processing_duration_ms IS NULL OR processing_duration_ms >= 0),
  api_token_count INTEGER CHECK (api_token_count IS NULL OR api_token_count >= 0),
  api_token_usage_complete INTEGER NOT NULL DEFAULT 0 CHECK (api_token_usage_complete IN (0, 1)),
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  completed_at INTEGER,
  archived_at INTEGER,
  revision INTEGER NOT NULL DEFAULT 1 CHECK (revision >= 1),
  CHECK ((lifecycle_state = 'archived') = (archived_at IS NOT NULL))
) STRICT;
