CREATE INDEX review_events_reviewed_idx ON review_events (reviewed_at DESC);
