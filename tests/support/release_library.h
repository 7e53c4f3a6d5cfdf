// A fresh library database in memory, made by the release baseline exactly as a new library
// file is made (every table, index, trigger and seed row, the ledgers at release schema 26), so
// that tests of a domain's tables follow the schema when it changes. Link
// `tamrel_test_release_library`. Construction throws when the baseline cannot be created, which
// fails the test that asked for it. One test thread at a time per database.
#pragma once

#include <stdexcept>
#include <utility>

#include "database/database.h"
#include "database/release_lineage.h"
#include "database/sqlite/connection.h"

namespace tamrel::testing {

inline database::Database in_memory_release_library() {
  auto connection = sqlite::open_in_memory_connection();
  if (!connection) throw std::runtime_error(connection.error().display_text());
  if (auto created = database::initialize_release_baseline(*connection); !created) {
    throw std::runtime_error(created.error());
  }
  return database::Database(std::move(*connection));
}

}  // namespace tamrel::testing
