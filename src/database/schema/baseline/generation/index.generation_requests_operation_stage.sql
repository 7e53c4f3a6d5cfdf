CREATE INDEX generation_requests_operation_stage ON generation_requests (operation_id, stage, started_at);
