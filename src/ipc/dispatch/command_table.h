// The command table: every name the front end may call, with the executor lane it runs on, the
// kind of its arm, for asynchronous commands the library admission the command's task takes of
// its own, and the domain that owns its operation. The table is data fixed at build time;
// lookup is exact, byte for byte (no case folding, trimming, prefixes or aliases), through a
// hash map built once.
//
// native_command_table() is the program's table. Tests build tables of their own, so that the
// program's table never holds a test arm. Tables are immutable once built; any thread may read.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>

namespace tamrel {

enum class ExecutorLane : std::uint8_t { controls, commands };

enum class CommandKind : std::uint8_t {
  synchronous,   // runs to its end on the lane worker
  asynchronous,  // leaves the worker at once and runs as a task on the async-command pool
  inline_arm,    // the dispatcher reads its state and argument itself; otherwise synchronous
};

// The admission an asynchronous command's task takes of its own, from its `libraryGeneration`.
enum class OwnAdmission : std::uint8_t {
  none,
  ordinary,           // admit_library_command, held until the task ends
  restore_exclusive,  // the restore's exclusive admission
};

struct CommandRow {
  std::string_view name;
  ExecutorLane lane = ExecutorLane::commands;
  CommandKind kind = CommandKind::synchronous;
  OwnAdmission own_admission = OwnAdmission::none;
  // An asynchronous command that decodes its `input` during argument extraction, the way a
  // synchronous one does, instead of taking it raw and decoding it in its task.
  bool decodes_input_in_extraction = false;
  std::string_view domain;
};

// "controls" or "commands".
std::string_view executor_lane_word(ExecutorLane lane);
// "sync", "async" or "inline".
std::string_view command_kind_word(CommandKind kind);

class CommandTable {
 public:
  // The rows must outlive the table. A name given twice is a programming error (a panic).
  explicit CommandTable(std::span<const CommandRow> rows);

  [[nodiscard]] const CommandRow* find(std::string_view name) const;
  [[nodiscard]] std::optional<std::size_t> index_of(std::string_view name) const;
  [[nodiscard]] std::span<const CommandRow> rows() const { return rows_; }
  // The lane of `name`; unknown names run on the commands lane.
  [[nodiscard]] ExecutorLane lane_of(std::string_view name) const;

 private:
  std::span<const CommandRow> rows_;
  std::unordered_map<std::string_view, std::size_t> index_;
};

// The program's 316 commands.
const CommandTable& native_command_table();

// The two commands that pass the invoke handler without its generation check and admission.
inline constexpr std::string_view kGetLibrarySessionCommand = "get_library_session";
inline constexpr std::string_view kPrepareLibraryRestoreCommand = "prepare_library_restore_async";
bool is_admission_free_command(std::string_view name);

// Whether `name` is exactly one of the ten control commands, which alone run on the controls
// lane, so that they never wait behind ordinary work.
bool is_control_command(std::string_view name);

}  // namespace tamrel
