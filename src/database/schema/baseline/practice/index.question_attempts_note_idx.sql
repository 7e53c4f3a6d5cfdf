CREATE INDEX question_attempts_note_idx ON question_attempts (note_id);
