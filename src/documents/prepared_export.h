// The results of a prepared export handed on: PreparedExportLaunch (the result of
// `share_prepared_export`, the export given to the system's share sheet) and
// PreparedExportCompletion (the result of `stream_publish_prepared_export`, the export published
// to a chosen destination; null when the operation returned none). Written compactly in member
// order. Plain values; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/json/codec.h"

namespace tamrel {

struct PreparedExportLaunch {
  std::string prepared_export_id;
  bool launched = false;
  std::string destination_kind;
  std::int64_t launched_at = 0;
  friend bool operator==(const PreparedExportLaunch&, const PreparedExportLaunch&) = default;
};
constexpr auto describe_json(json::For<PreparedExportLaunch>) {
  return json::record<PreparedExportLaunch>(
      "PreparedExportLaunch", json::required("preparedExportId", &PreparedExportLaunch::prepared_export_id),
      json::required("launched", &PreparedExportLaunch::launched),
      json::required("destinationKind", &PreparedExportLaunch::destination_kind),
      json::required("launchedAt", &PreparedExportLaunch::launched_at));
}

struct PreparedExportCompletion {
  std::string prepared_export_id;
  std::string display_name;
  std::string destination_kind;
  std::int64_t completed_at = 0;
  friend bool operator==(const PreparedExportCompletion&, const PreparedExportCompletion&) = default;
};
constexpr auto describe_json(json::For<PreparedExportCompletion>) {
  return json::record<PreparedExportCompletion>(
      "PreparedExportCompletion", json::required("preparedExportId", &PreparedExportCompletion::prepared_export_id),
      json::required("displayName", &PreparedExportCompletion::display_name),
      json::required("destinationKind", &PreparedExportCompletion::destination_kind),
      json::required("completedAt", &PreparedExportCompletion::completed_at));
}

// The result of `stream_publish_prepared_export`: the completion, or null.
inline std::string encode_publish_prepared_export_result(const std::optional<PreparedExportCompletion>& completion) {
  return json::encode(completion);
}

}  // namespace tamrel
