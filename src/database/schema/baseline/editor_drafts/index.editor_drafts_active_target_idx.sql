CREATE UNIQUE INDEX editor_drafts_active_target_idx ON editor_drafts (draft_kind, target_entity_id) WHERE state = 'active' AND target_entity_id IS NOT NULL;
