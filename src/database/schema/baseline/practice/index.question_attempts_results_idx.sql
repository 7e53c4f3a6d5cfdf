CREATE INDEX question_attempts_results_idx ON question_attempts (first_checked_at, question_kind, verdict);
