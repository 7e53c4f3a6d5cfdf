// The arm registry: which code answers each name of a command table. Each domain registers the
// arms of its own commands through an explicit registration function that the program's one
// wiring place calls at start-up (never a static initialiser); the rows nobody registered then
// get the interim arm of their kind, which answers "native_command_unavailable" without reading
// the arguments. Registering a name outside the table, a name twice, or an arm of another kind
// than the row's is a programming error and panics, so a wiring mistake fails the first test
// that wires.
//
// Each arm carries its status: `unavailable` (the interim arm), `decode-only` (decodes its
// arguments exactly, then answers the interim record) or `implemented`.
//
// Registration happens on one thread before the first invocation; afterwards the registry is
// only read, from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "ipc/bridge/command_host.h"
#include "ipc/bridge/invocation.h"
#include "ipc/dispatch/command_table.h"
#include "ipc/dispatch/command_signatures.h"
#include "ipc/dispatch/input_record_catalog.h"

namespace tamrel {

enum class CommandStatus : std::uint8_t { unavailable, decode_only, implemented };

// "unavailable", "decode-only" or "implemented".
std::string_view command_status_word(CommandStatus status);

// Takes the invocation and answers it through its responder, now or later (an asynchronous
// arm answers from its task).
using CommandArm = std::function<void(Invocation invocation, CommandHost& host)>;

class CommandArmRegistry {
 public:
  // The table must outlive the registry.
  explicit CommandArmRegistry(const CommandTable& table);

  void add(std::string_view name, CommandKind kind, CommandStatus status, CommandArm arm);
  // Gives every row that has no arm yet the interim arm of its kind.
  void add_interim_arms_for_the_rest();

  [[nodiscard]] const CommandTable& table() const { return *table_; }
  // The row of `name` (panics for a name outside the table); for registration helpers.
  [[nodiscard]] const CommandRow& row_for_registration(std::string_view name) const;
  // The arm registered for `name`; null for an unknown name or a row without an arm.
  [[nodiscard]] const CommandArm* arm_of(std::string_view name) const;
  [[nodiscard]] std::optional<CommandStatus> status_of(std::string_view name) const;

  // The input records of the registered arms (filled as arms are added).
  [[nodiscard]] InputRecordCatalog& input_records() { return input_records_; }
  [[nodiscard]] const InputRecordCatalog& input_records() const { return input_records_; }
  // The TypeScript signatures of the registered arms (filled as arms are added).
  [[nodiscard]] CommandSignatureCatalog& signatures() { return signatures_; }
  [[nodiscard]] const CommandSignatureCatalog& signatures() const { return signatures_; }

 private:
  struct Entry {
    CommandArm arm;
    CommandStatus status = CommandStatus::unavailable;
  };

  const CommandTable* table_;
  std::vector<std::optional<Entry>> entries_;  // by row index
  InputRecordCatalog input_records_;
  CommandSignatureCatalog signatures_;
};

// The interim arm of a row's kind: synchronous and inline rows answer on the lane worker; an
// asynchronous row answers from a task of the async-command pool, as its real arm will.
CommandArm interim_arm(CommandKind kind);

}  // namespace tamrel
