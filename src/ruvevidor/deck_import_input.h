// ImportDeckInput: the input record of `import_deck`, which imports a deck file the front end
// staged beforehand. Plain values; any thread.
#pragma once

#include <string>

#include "base/json/codec.h"

namespace tamrel {

struct ImportDeckInput {
  std::string operation_id;
  std::string staged_file_id;
  friend bool operator==(const ImportDeckInput&, const ImportDeckInput&) = default;
};
constexpr auto describe_json(json::For<ImportDeckInput>) {
  return json::record<ImportDeckInput>("ImportDeckInput", json::required("operationId", &ImportDeckInput::operation_id),
                                       json::required("stagedFileId", &ImportDeckInput::staged_file_id));
}

}  // namespace tamrel
