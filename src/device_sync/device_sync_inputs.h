// Input records of the device-sync commands that take a record: joining a pairing from an
// invitation, starting a pairing, resolving a sync conflict, removing a paired peer, renaming
// this device for sync and cancelling a running sync session. Decoding checks keys and kinds
// only: the invitation, the resolution word, the merged payload's JSON text, host overrides and
// expiries are judged by the operations. Plain values; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/json/codec.h"
#include "device_sync/sync_selection.h"

namespace tamrel {

// How two devices reach each other. The wire names are lower case with a hyphen.
enum class PairingTransport { local_network, usb };
constexpr auto describe_json(json::For<PairingTransport>) {
  return json::enumeration<PairingTransport>(
      "PairingTransport", {{PairingTransport::local_network, "local-network"}, {PairingTransport::usb, "usb"}});
}

// `join_device_pairing`.
struct JoinDevicePairingInput {
  std::string invitation;
  friend bool operator==(const JoinDevicePairingInput&, const JoinDevicePairingInput&) = default;
};
constexpr auto describe_json(json::For<JoinDevicePairingInput>) {
  return json::record<JoinDevicePairingInput>("JoinDevicePairingInput",
                                              json::required("invitation", &JoinDevicePairingInput::invitation));
}

// `start_device_pairing`: every member is optional, so the empty object decodes.
struct StartDevicePairingInput {
  std::optional<PairingTransport> transport;
  std::optional<std::string> host_override;
  std::optional<bool> include_api_settings;
  std::optional<SyncSelection> selection;
  std::optional<std::int64_t> expires_in_seconds;
  friend bool operator==(const StartDevicePairingInput&, const StartDevicePairingInput&) = default;
};
constexpr auto describe_json(json::For<StartDevicePairingInput>) {
  using R = StartDevicePairingInput;
  return json::record<R>("StartDevicePairingInput", json::optional("transport", &R::transport),
                         json::optional("hostOverride", &R::host_override),
                         json::optional("includeApiSettings", &R::include_api_settings),
                         json::optional("selection", &R::selection),
                         json::optional("expiresInSeconds", &R::expires_in_seconds));
}

// `resolve_device_sync_conflict`: the merged payload stays JSON text, read by the operation.
struct ResolveDeviceSyncConflictInput {
  std::string conflict_id;
  std::string resolution;
  std::optional<json::JsonText> merged_payload_json;
  friend bool operator==(const ResolveDeviceSyncConflictInput&, const ResolveDeviceSyncConflictInput&) = default;
};
constexpr auto describe_json(json::For<ResolveDeviceSyncConflictInput>) {
  using R = ResolveDeviceSyncConflictInput;
  return json::record<R>("ResolveDeviceSyncConflictInput", json::required("conflictId", &R::conflict_id),
                         json::required("resolution", &R::resolution),
                         json::optional("mergedPayloadJson", &R::merged_payload_json));
}

// `remove_device_sync_peer`.
struct RemoveDeviceSyncPeerInput {
  std::string peer_id;
  friend bool operator==(const RemoveDeviceSyncPeerInput&, const RemoveDeviceSyncPeerInput&) = default;
};
constexpr auto describe_json(json::For<RemoveDeviceSyncPeerInput>) {
  return json::record<RemoveDeviceSyncPeerInput>("RemoveDeviceSyncPeerInput",
                                                 json::required("peerId", &RemoveDeviceSyncPeerInput::peer_id));
}

// `update_device_sync_name`.
struct UpdateDeviceSyncNameInput {
  std::string display_name;
  friend bool operator==(const UpdateDeviceSyncNameInput&, const UpdateDeviceSyncNameInput&) = default;
};
constexpr auto describe_json(json::For<UpdateDeviceSyncNameInput>) {
  return json::record<UpdateDeviceSyncNameInput>(
      "UpdateDeviceSyncNameInput", json::required("displayName", &UpdateDeviceSyncNameInput::display_name));
}

// `cancel_device_sync_session` (a control command).
struct CancelDeviceSyncSessionInput {
  std::string session_id;
  friend bool operator==(const CancelDeviceSyncSessionInput&, const CancelDeviceSyncSessionInput&) = default;
};
constexpr auto describe_json(json::For<CancelDeviceSyncSessionInput>) {
  return json::record<CancelDeviceSyncSessionInput>(
      "CancelDeviceSyncSessionInput", json::required("sessionId", &CancelDeviceSyncSessionInput::session_id));
}

}  // namespace tamrel
