CREATE INDEX editor_draft_assets_asset_idx ON editor_draft_assets (asset_id);
