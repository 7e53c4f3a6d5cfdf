// PrepareLibraryBackupInput: the input record of `prepare_library_backup_async`, which prepares
// a backup of the whole library under a caller-chosen operation identity. Plain values; any
// thread.
#pragma once

#include <string>

#include "base/json/codec.h"

namespace tamrel {

struct PrepareLibraryBackupInput {
  std::string operation_id;
  friend bool operator==(const PrepareLibraryBackupInput&, const PrepareLibraryBackupInput&) = default;
};
constexpr auto describe_json(json::For<PrepareLibraryBackupInput>) {
  return json::record<PrepareLibraryBackupInput>(
      "PrepareLibraryBackupInput", json::required("operationId", &PrepareLibraryBackupInput::operation_id));
}

}  // namespace tamrel
