CREATE INDEX note_assets_asset_idx ON note_assets (asset_id);
