CREATE INDEX cards_studyability_idx ON cards (deck_id, suspended_at, archive_suspended_at, buried_until, id)
  WHERE deleted_at IS NULL;
