CREATE INDEX card_schedules_due_idx ON card_schedules (due_at, state);
