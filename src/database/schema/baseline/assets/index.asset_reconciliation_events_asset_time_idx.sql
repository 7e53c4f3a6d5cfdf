CREATE INDEX asset_reconciliation_events_asset_time_idx ON asset_reconciliation_events (asset_id, occurred_at DESC);
