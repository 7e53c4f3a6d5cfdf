// The one list of commands whose input carries a secret (an AI provider's key), and the wiping
// that every holder of such a request does before it lets the memory go: the request text (the
// runner's line, the bridge's posted message) and the parsed argument tree. SecretText wipes the
// decoded secret itself; these cover the copies made on the way to it.
//
// Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>

#include "base/json/value.h"
#include "base/secret.h"

namespace tamrel {

// True for a command whose input carries a secret.
bool command_input_carries_secret(std::string_view command);

// True when a request text names one of those commands as a JSON string ("name"), for holders
// that must decide before or without parsing it.
bool request_text_names_secret_command(std::string_view request_text);

// Strings are wiped with wipe_string (base/secret.h).

// Wipes every string of a value tree, object keys included.
void wipe_value_strings(json::Value& value) noexcept;

}  // namespace tamrel
