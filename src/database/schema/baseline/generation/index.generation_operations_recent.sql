CREATE INDEX generation_operations_recent ON generation_operations (started_at DESC, id);
