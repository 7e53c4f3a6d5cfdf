// LiveRestoreResult: the summary of a completed live library restore (`NativeCompletedLibraryRestore`
// on the wire). The restore answers it, emits it with "tamrel-library-restored", stores it in its
// receipts, and the library session reports it as `lastRestore`. It is declared here, beside the
// library session, because the session sits below the restore and must not include it.
//
// JSON: the nine members below in this order. Reading takes exactly these nine (an unknown,
// repeated or missing member is refused) or an array of the nine values in the same order.
// Plain data; any thread.
#pragma once

#include <cstdint>
#include <string>

#include "base/json/codec.h"

namespace tamrel {

struct LiveRestoreResult {
  std::string operation_id;
  std::int64_t deck_count = 0;
  std::int64_t card_count = 0;
  std::int64_t document_count = 0;
  std::int64_t template_count = 0;
  std::int64_t review_count = 0;
  std::int64_t asset_count = 0;
  bool restart_required = false;
  bool completed = false;

  friend bool operator==(const LiveRestoreResult&, const LiveRestoreResult&) = default;
};

constexpr auto describe_json(json::For<LiveRestoreResult>) {
  using R = LiveRestoreResult;
  return json::record<R>("LiveRestoreResult", json::required("operationId", &R::operation_id),
                         json::required("deckCount", &R::deck_count),
                         json::required("cardCount", &R::card_count),
                         json::required("documentCount", &R::document_count),
                         json::required("templateCount", &R::template_count),
                         json::required("reviewCount", &R::review_count),
                         json::required("assetCount", &R::asset_count),
                         json::required("restartRequired", &R::restart_required),
                         json::required("completed", &R::completed));
}


}  // namespace tamrel
