// The fold behind the library's content-derived identifiers ("elem-" element ids and "node-"
// structure node ids): h = h·31 + byte over a text's bytes, from 0, in wrapping 64-bit arithmetic.
//
// Pure function; any thread.
#pragma once

#include <cstdint>
#include <string_view>

namespace morvane {

std::uint64_t content_fold(std::string_view text);

}  // namespace morvane
