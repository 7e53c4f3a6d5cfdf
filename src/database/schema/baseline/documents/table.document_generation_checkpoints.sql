CREATE TABLE document_generation_checkpoints (
  document_id TEXT NOT NULL REFERENCES documents(id) ON DELETE CASCADE,
  contract_key TEXT NOT NULL CHECK (length(contract_key) = 64),
  source_sha256 TEXT NOT NULL CHECK (length(source_sha256) = 64),
  window_index INTEGER NOT NULL CHECK (window_index >= 0),
  partition_index INTEGER NOT NULL CHECK (partition_index >= 0),
  partition_title TEXT NOT NULL CHECK (length(partition_title) <= 500),
  page_start INTEGER NOT NULL CHECK (page_start >= 1),
  page_end INTEGER NOT NULL CHECK (page_end >= page_start),
  source_locator_json TEXT NOT NULL DEFAULT '{}',
  token_estimate INTEGER NOT NULL CHECK (token_estimate >= 0),
  cards_json TEXT NOT NULL CHECK (length(cards_json) <= 2097152),
  card_count INTEGER NOT NULL CHECK (card_count >= 0),
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  PRIMARY KEY (document_id, contract_key, window_index)
) STRICT;
