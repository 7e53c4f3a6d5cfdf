// Logical task keys: a caller's 64-digit key is used as is (lower-cased); anything else is hashed
// together with the operation and the stage, so that keys never collide across operations.
#include <gtest/gtest.h>

#include "ai/generation/generation_scope.h"
#include "base/hash.h"
#include "ledger_test_library.h"

namespace tamrel::ai {
namespace {

class GenerationTaskKeys : public testing::LedgerTest {
 protected:
  GenerationScope scope(std::string id) { return GenerationScope{.operation_id = std::move(id), .database = library_}; }
};

TEST_F(GenerationTaskKeys, DerivesKeysAlikeForEveryCaller) {
  const GenerationScope first = scope(std::string(32, '1'));
  const GenerationScope second = scope(std::string(32, '2'));
  const std::string upper = "ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789";
  EXPECT_EQ(derive_generation_request_key(first, "card_batch", upper),
            "abcdef0123456789abcdef0123456789abcdef0123456789abcdef0123456789");
  EXPECT_EQ(derive_generation_request_key(second, "other", upper), derive_generation_request_key(first, "card_batch", upper));

  const std::string short_key = upper.substr(0, 63);
  EXPECT_EQ(derive_generation_request_key(first, "card_batch", short_key),
            sha256_hex("generation-logical-task-v1|" + first.operation_id + "|card_batch|" + short_key));
  const std::string with_g = "g" + upper.substr(1);
  EXPECT_EQ(derive_generation_request_key(first, "s", with_g),
            sha256_hex("generation-logical-task-v1|" + first.operation_id + "|s|" + with_g));
  EXPECT_EQ(derive_generation_request_key(first, "s", std::nullopt),
            sha256_hex("generation-logical-task-v1|" + first.operation_id + "|s|stage-default"));
  EXPECT_NE(derive_generation_request_key(first, "s", std::nullopt), derive_generation_request_key(second, "s", std::nullopt));
  EXPECT_EQ(logical_task_key("s", "k"), "s:k");
}

TEST_F(GenerationTaskKeys, CopiesOfAScopeShareTheirStates) {
  GenerationScope original = scope(std::string(32, '1'));
  GenerationScope copy = original;
  (*original.recovery_budget->lock())->known_tasks.insert("s:k");
  EXPECT_EQ((*copy.recovery_budget->lock())->known_tasks.count("s:k"), 1u);
  EXPECT_NE(scope(std::string(32, '1')).cache_prefix, original.cache_prefix);
}

}  // namespace
}  // namespace tamrel::ai
