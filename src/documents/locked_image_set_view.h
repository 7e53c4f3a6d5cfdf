// The connection-lock operation of the image-set commands, run from their blocking tasks: the
// document library's `load_image_set_document_view(connection, document_id)` inside
// database::with_connection (lock held for the closure, "database_operation_completed" logged
// after the release, "database_lock_poisoned" without running anything when the lock is
// poisoned), its result answered unchanged. The caller passes the closure. Any thread.
#pragma once

#include <string_view>

#include "database/database.h"

namespace tamrel {

template <class LoadImageSetDocumentView>
auto locked_load_image_set_view(const database::Database& database, std::string_view document_id,
                                LoadImageSetDocumentView&& load_image_set_document_view) {
  return database::with_connection(database, [&](sqlite::Connection& connection) {
    return load_image_set_document_view(connection, document_id);
  });
}

}  // namespace tamrel
