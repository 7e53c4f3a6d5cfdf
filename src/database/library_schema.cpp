#include "database/library_schema.h"

#include "database/release_lineage.h"
#include "document_canonical_store/evidence_store.h"

namespace tamrel::database {

const LibrarySchema& built_in_library_schema() {
  static const LibrarySchema schema{PUBLIC_MIGRATIONS, &built_in_release_catalogue(), &library_open_checks(),
                                    &document_canonical_store::canonical_evidence_writer(),
                                    &stage_release_conversion};
  return schema;
}

}  // namespace tamrel::database
