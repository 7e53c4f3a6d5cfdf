CREATE INDEX study_target_artifact_jobs_state_idx ON study_target_artifact_jobs (state, updated_at DESC);
