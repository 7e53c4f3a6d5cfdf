// The shell-neutral half of the IPC bridge: what a call from the front end is once the shell has
// received it. An Invocation is the command name, the argument body (a parsed JSON value, or raw
// bytes when the page posted a binary payload) and the Responder through which the one answer
// goes back.
//
// Responder copies share one call. The first answer through any copy reaches the sink; every
// later attempt, through any copy, is refused and never reaches it. Dropping a copy sends
// nothing, except that when the last copy of a call that was never answered goes away, the
// call is answered "native_command_panicked" (marked `lost`) after an error event
// "native_command_unanswered" (target "ipc.execution"): a call lost by a bug must not leave the
// front end waiting for ever.
//
// Responders may be copied, moved, answered and dropped on any thread. The sink runs on the
// thread that answers (or drops the last copy) and must not throw.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "base/command_error.h"
#include "base/json/value.h"

namespace tamrel {

// A binary argument body.
struct RawBody {
  std::string bytes;
  friend bool operator==(const RawBody&, const RawBody&) = default;
};

using InvokeBody = std::variant<json::Value, RawBody>;

enum class InvokeAnswerKind : std::uint8_t {
  resolved,        // `body` is the result as JSON text
  resolved_bytes,  // `body` is the result as raw bytes
  rejected,        // `body` is the rejection as JSON text: an error record or an argument-error string
};

struct InvokeAnswer {
  InvokeAnswerKind kind = InvokeAnswerKind::resolved;
  std::string body;
  // The layer answered because every responder copy went away without an answer.
  bool lost = false;
  friend bool operator==(const InvokeAnswer&, const InvokeAnswer&) = default;
};

using InvokeAnswerSink = std::function<void(InvokeAnswer)>;

class Responder {
 public:
  explicit Responder(InvokeAnswerSink sink);

  // True when this answer reached the sink; false when the call had been answered before (or
  // this responder was moved from).
  bool answer(InvokeAnswer answer);
  bool resolve(const json::Value& result);
  bool resolve_json(std::string result_json);
  bool resolve_bytes(std::string bytes);
  bool reject(const CommandError& error);
  // Rejects with `text` as a JSON string (the shell's argument and state errors).
  bool reject_with_text(std::string_view text);

  [[nodiscard]] bool answered() const;

 private:
  struct Call;
  std::shared_ptr<Call> call_;
};

struct Invocation {
  std::string command;
  InvokeBody body;
  Responder responder;

  Invocation(std::string command, InvokeBody body, Responder responder)
      : command(std::move(command)), body(std::move(body)), responder(std::move(responder)) {}
  Invocation(const Invocation&) = default;
  Invocation(Invocation&&) noexcept = default;
  Invocation& operator=(const Invocation&) = default;
  Invocation& operator=(Invocation&&) noexcept = default;
  // The argument tree of a command whose input carries a secret is wiped before it is freed.
  ~Invocation();
};

}  // namespace tamrel
