CREATE VIRTUAL TABLE card_search_fts USING fts5(
  note_id UNINDEXED,
  deck_id UNINDEXED,
  question,
  answer,
  tags,
  tokenize = 'unicode61 remove_diacritics 2'
);
