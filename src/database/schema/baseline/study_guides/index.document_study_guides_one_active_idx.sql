CREATE UNIQUE INDEX document_study_guides_one_active_idx ON document_study_guides (document_id) WHERE state = 'active';
