CREATE INDEX asset_drafts_expiry_idx ON asset_drafts (expires_at) WHERE committed_at IS NULL AND canceled_at IS NULL;
