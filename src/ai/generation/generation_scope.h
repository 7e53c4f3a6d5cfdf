// GenerationScope: what every ledger write of one generation operation carries — the operation's
// row id, the library database, and two states shared by every task of the operation (the
// recovery budget and the cache-prefix samples). Copies share the states; they are freed with
// the last copy. Each state has its own poisonable lock, and the two are never held together nor
// together with any other lock. Logical tasks (a stage under a request key) are named alike by
// everyone through derive_generation_request_key. Any thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "base/poisonable_mutex.h"
#include "database/database.h"

namespace tamrel::ai {

struct RecoveryBudgetState {
  std::map<std::string, std::set<std::string>> reasons_by_root;  // root task key → reasons reserved
  std::map<std::string, std::string> root_by_task;                // logical task key → root task key
  std::set<std::string> shared_roots;
  std::set<std::string> known_tasks;
};

// The previous request of one stage and provider: its wire hash and at most the first 2 MiB of its
// compact body text. Held in memory only; never logged or stored.
struct CachePrefixSample {
  std::string wire_request_hash;
  std::string wire_bytes;
  bool bounded = false;
};

struct CachePrefixState {
  std::map<std::string, CachePrefixSample> by_stage_and_provider;  // "stage|provider" → sample
};

struct GenerationScope {
  std::string operation_id;
  database::Database database;
  std::shared_ptr<PoisonableMutex<RecoveryBudgetState>> recovery_budget =
      std::make_shared<PoisonableMutex<RecoveryBudgetState>>();
  std::shared_ptr<PoisonableMutex<CachePrefixState>> cache_prefix =
      std::make_shared<PoisonableMutex<CachePrefixState>>();
};

// A 64-digit hexadecimal key (either case) lower-cased; anything else (or no key) is hashed:
// SHA-256 of "generation-logical-task-v1|<operation>|<stage>|<key or stage-default>".
std::string derive_generation_request_key(const GenerationScope& scope, std::string_view stage,
                                          std::optional<std::string_view> key);

// "<stage>:<derived request key>".
std::string logical_task_key(std::string_view stage, std::string_view request_key);

}  // namespace tamrel::ai
