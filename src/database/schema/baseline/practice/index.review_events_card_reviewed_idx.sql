CREATE INDEX review_events_card_reviewed_idx ON review_events (card_id, reviewed_at DESC);
