CREATE INDEX question_attempts_card_idx ON question_attempts (card_id, created_at);
