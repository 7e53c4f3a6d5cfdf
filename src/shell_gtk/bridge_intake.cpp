#include "shell_gtk/bridge_intake.h"

#include <utility>

#include "base/named_thread.h"
#include "ipc/bridge/invocation.h"
#include "ipc/bridge/secret_inputs.h"

namespace tamrel {

void BridgeIntake::read(const BridgeEndpoint& endpoint, Message message) {
  endpoint.receive(message.caller, message.posted, std::move(message.reply));
  // The text of a request carrying a secret is wiped before it is freed.
  if (message.posted && request_text_names_secret_command(*message.posted)) wipe_string(*message.posted);
}

BridgeIntake::BridgeIntake(const BridgeEndpoint& endpoint) : endpoint_(endpoint) {
  auto [sender, receiver] = make_bounded_queue<Message>(kBridgeIntakeCapacity);
  auto started = start_named_thread("tamrel-bridge-intake", [this, receiver = std::move(receiver)]() mutable {
    while (auto message = receiver.receive()) read(endpoint_, std::move(*message));
  });
  if (!started) return;  // messages are then read where they are posted
  reader_ = std::move(*started);
  sender_.emplace(std::move(sender));
}

BridgeIntake::~BridgeIntake() {
  sender_.reset();  // the reader drains what is queued and ends
  if (reader_.joinable()) reader_.join();
}

void BridgeIntake::post(ShellCaller caller, std::optional<std::string> posted, BridgeReply reply) {
  if (!sender_) {
    read(endpoint_, Message{std::move(caller), std::move(posted), std::move(reply)});
    return;
  }
  BridgeReply kept = reply;
  if (sender_->try_send(Message{std::move(caller), std::move(posted), std::move(reply)}) == TrySendResult::accepted) {
    return;
  }
  Responder refused([kept = std::move(kept)](InvokeAnswer answer) { kept(bridge_answer_text(answer)); });
  refused.reject_with_text(bridge_rejections::busy());
}

}  // namespace tamrel
