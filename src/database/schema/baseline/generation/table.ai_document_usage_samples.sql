CREATE TABLE ai_document_usage_samples (
  id INTEGER PRIMARY KEY,
  provider_kind TEXT NOT NULL CHECK (length(provider_kind) BETWEEN 1 AND 80),
  model_id TEXT NOT NULL CHECK (length(model_id) BETWEEN 1 AND 300),
  task_kind TEXT NOT NULL CHECK (length(task_kind) BETWEEN 1 AND 80),
  source_format TEXT NOT NULL CHECK (length(source_format) BETWEEN 1 AND 40),
  source_unit_count INTEGER NOT NULL CHECK (source_unit_count >= 0),
  source_text_chars INTEGER NOT NULL CHECK (source_text_chars >= 0),
  estimated_source_tokens INTEGER NOT NULL CHECK (estimated_source_tokens >= 0),
  image_count INTEGER NOT NULL CHECK (image_count >= 0),
  max_output_tokens INTEGER NOT NULL CHECK (max_output_tokens >= 0),
  prompt_tokens INTEGER NOT NULL CHECK (prompt_tokens >= 0),
  completion_tokens INTEGER NOT NULL CHECK (completion_tokens >= 0),
  reasoning_tokens INTEGER NOT NULL CHECK (reasoning_tokens >= 0),
  created_at INTEGER NOT NULL
) STRICT;
