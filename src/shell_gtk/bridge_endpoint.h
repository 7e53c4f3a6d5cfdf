// The native end of the IPC bridge, without GTK: what happens to one message a page posted.
//
// A page posts one JSON text, an envelope:
//   {"kind":"invoke","cmd":NAME,"args":BODY}                        an application command
//   {"kind":"shell","module":M,"operation":O,"args":BODY}           a direct shell operation
// (`args` may be left out and then is {}). Before anything runs the message is checked in this
// order: the caller's content must be the application's own (a page of another origin gets a
// rejection string), the posted value must be a string, at most 64 MiB long, JSON text the
// reader accepts (its depth limit and its failure texts apply) holding at most 4,194,304 values,
// and a well-formed envelope. The
// caller comes from the shell's own records of the posting web view, never from the message.
// Commands go to the invoke handler; shell operations go through the router on the runner the
// owner gives (off the user-interface thread).
//
// Every message is answered exactly once through `reply`, with the text {"ok":RESULT},
// {"okBytes":"BASE64"} or {"err":ERROR} (ERROR: an error record or a rejection string), also when
// the command or the operation throws. `reply` may run on any thread, also before receive()
// returns; the shell moves the answer to its user-interface thread.
//
// Any thread may call receive(); the endpoint keeps no state between calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ipc/bridge/invocation.h"
#include "startup/access_table.h"
#include "startup/shell_operation_router.h"

namespace tamrel {

inline constexpr std::size_t kLargestBridgeMessageBytes = std::size_t{64} * 1024 * 1024;
// The most JSON values (scalars, arrays, objects, members included) one message may hold. No
// command's real input reaches it: the largest structured input, an editor draft, is refused
// above 4 MiB of canonical text, and every value takes at least two bytes of it ("0,"), so a
// draft holds at most about two million. The cap keeps a 64 MiB text of tiny values such as
// [0,0,...] (32 million of them) from costing over a gigabyte to parse.
inline constexpr std::uint64_t kLargestBridgeMessageValues = 4'194'304;

using BridgeInvokeHandler = std::function<void(Invocation)>;
using BridgeShellOperationHandler = std::function<ShellOperationResult(
    const ShellCaller& caller, std::string_view module, std::string_view operation, const json::Value& args)>;
// Runs a task elsewhere; false when it could not be handed over.
using BridgeWorkRunner = std::function<bool(std::function<void()>)>;
using BridgeReply = std::function<void(std::string answer_text)>;

class BridgeEndpoint {
 public:
  struct Handlers {
    BridgeInvokeHandler invoke;
    BridgeShellOperationHandler call_shell_operation;
    BridgeWorkRunner run_shell_operation;
  };

  explicit BridgeEndpoint(Handlers handlers) : handlers_(std::move(handlers)) {}

  // `posted` is the posted value's text, or none when the page posted something else than a
  // string.
  void receive(const ShellCaller& caller, std::optional<std::string_view> posted, BridgeReply reply) const;

 private:
  Handlers handlers_;
};

// The answer text of a call.
std::string bridge_answer_text(const InvokeAnswer& answer);

// The rejection strings of the bridge itself.
namespace bridge_rejections {
std::string foreign_origin();
std::string not_a_string();
std::string too_large();
std::string busy();
std::string invalid_envelope(std::string_view reason);
}  // namespace bridge_rejections

}  // namespace tamrel
