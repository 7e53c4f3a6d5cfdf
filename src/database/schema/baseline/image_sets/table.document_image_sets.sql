CREATE TABLE document_image_sets (
  document_id TEXT PRIMARY KEY NOT NULL REFERENCES documents(id) ON DELETE CASCADE,
  manifest_version INTEGER NOT NULL CHECK (manifest_version = 1),
  revision INTEGER NOT NULL CHECK (revision >= 1),
  manifest_sha256 TEXT NOT NULL CHECK (length(manifest_sha256) = 64),
  prepared_manifest_sha256 TEXT NOT NULL DEFAULT ''
    CHECK (prepared_manifest_sha256 = '' OR length(prepared_manifest_sha256) = 64)
) STRICT;
