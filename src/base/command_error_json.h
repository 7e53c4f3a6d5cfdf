// The JSON form of CommandError, the error record every failed command answers with
// (`NativeCommandError` on the wire): `code` then `message`, both required, no other member.
// Kept apart from command_error.h so that the error record stays cheap to include.
// Stateless; any thread.
#pragma once

#include "base/command_error.h"
#include "base/json/codec.h"

namespace tamrel {

constexpr auto describe_json(json::For<CommandError>) {
  return json::record<CommandError>("CommandError", json::required("code", &CommandError::code),
                                    json::required("message", &CommandError::message));
}

}  // namespace tamrel
