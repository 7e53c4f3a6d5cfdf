CREATE TABLE knowledge_analysis_windows (
  id TEXT PRIMARY KEY CHECK (length(id) = 32),
  document_id TEXT REFERENCES documents (id) ON DELETE CASCADE,
  contract TEXT NOT NULL CHECK (length(contract) = 64),
  state TEXT NOT NULL CHECK (state IN ('complete', 'partial')),
  accepted_count INTEGER NOT NULL CHECK (accepted_count >= 0),
  rejected_count INTEGER NOT NULL CHECK (rejected_count >= 0),
  report_json TEXT NOT NULL CHECK (json_valid(report_json)),
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
) STRICT;
