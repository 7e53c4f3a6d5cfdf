// The intake of the IPC bridge: takes each message a page posted off the user-interface thread.
// Reading a message (up to 64 MiB of JSON) is real work; done in the web view's signal handler it
// would freeze the window. The handler copies the posted text and hands it here; one thread,
// "tamrel-bridge-intake", reads the messages in the order they were posted and passes each to the
// endpoint, whose answers the shell already moves back to the user-interface thread.
//
// At most kBridgeIntakeCapacity messages wait; a message beyond that is answered at once with
// the bridge's "busy" rejection. When the thread cannot be started, messages are read on the
// posting thread as before. post() may be called from any thread; destroying the intake closes
// it and waits for the message being read.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "base/bounded_queue.h"
#include "shell_gtk/bridge_endpoint.h"

namespace tamrel {

inline constexpr std::size_t kBridgeIntakeCapacity = 64;

class BridgeIntake {
 public:
  explicit BridgeIntake(const BridgeEndpoint& endpoint);
  ~BridgeIntake();
  BridgeIntake(const BridgeIntake&) = delete;
  BridgeIntake& operator=(const BridgeIntake&) = delete;

  void post(ShellCaller caller, std::optional<std::string> posted, BridgeReply reply);

 private:
  struct Message {
    ShellCaller caller;
    std::optional<std::string> posted;
    BridgeReply reply;
  };

  static void read(const BridgeEndpoint& endpoint, Message message);

  const BridgeEndpoint& endpoint_;
  std::optional<QueueSender<Message>> sender_;
  std::thread reader_;
};

}  // namespace tamrel
