CREATE INDEX editor_drafts_active_context_idx ON editor_drafts (draft_kind, context_entity_id, updated_at DESC) WHERE state = 'active';
