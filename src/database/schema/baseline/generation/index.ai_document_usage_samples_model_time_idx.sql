CREATE INDEX ai_document_usage_samples_model_time_idx ON ai_document_usage_samples (provider_kind, model_id, created_at DESC);
