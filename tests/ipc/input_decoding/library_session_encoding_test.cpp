// The library session result as `get_library_session` writes it: the four session members in
// order, then `lastRestore`, always present, null or the live restore result with its nine
// members in order.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "base/json/json.h"
#include "startup/session_status.h"

namespace tamrel {
namespace {

TEST(LibrarySessionEncoding, WritesLastRestoreAlwaysAsNullOrTheResult) {
  const LiveRestoreResult restore{.operation_id = "op",
                                  .deck_count = 1,
                                  .card_count = 2,
                                  .document_count = 0,
                                  .template_count = 0,
                                  .review_count = -1,
                                  .asset_count = 0,
                                  .restart_required = false,
                                  .completed = true};
  const struct {
    SessionStatus session;
    const char* encoded;
  } cases[] = {
      {SessionStatus{.generation = 0, .ready = true},
       R"({"generation":0,"ready":true,"restoring":false,"recoveryRequired":false,"lastRestore":null})"},
      {SessionStatus{.generation = 3, .ready = true, .last_restore = restore},
       R"({"generation":3,"ready":true,"restoring":false,"recoveryRequired":false,"lastRestore":{"operationId":"op",)"
       R"("deckCount":1,"cardCount":2,"documentCount":0,"templateCount":0,"reviewCount":-1,"assetCount":0,)"
       R"("restartRequired":false,"completed":true}})"},
      {SessionStatus{.generation = std::numeric_limits<std::uint64_t>::max(), .restoring = true,
                     .recovery_required = true},
       R"({"generation":18446744073709551615,"ready":false,"restoring":true,"recoveryRequired":true,"lastRestore":null})"},
  };
  for (const auto& c : cases) EXPECT_EQ(json::encode(c.session), c.encoded);
}

}  // namespace
}  // namespace tamrel
