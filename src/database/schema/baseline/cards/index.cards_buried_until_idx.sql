CREATE INDEX cards_buried_until_idx ON cards (buried_until) WHERE buried_until IS NOT NULL;
