CREATE TABLE data_repairs (
  version INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  checksum TEXT NOT NULL,
  applied_at INTEGER NOT NULL,
  changed_rows INTEGER NOT NULL DEFAULT 0 CHECK (changed_rows >= 0)
) STRICT;
