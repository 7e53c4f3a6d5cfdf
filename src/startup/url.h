// A URL with an authority (scheme://host[:port][path]), parsed strictly enough to hold the
// application's fixed addresses: a scheme of letters, digits, "+", "-" and "."; a non-empty
// host of unreserved characters, or an IPv6 address in brackets; a decimal port up to 65535; no
// white space or control characters anywhere. Scheme and host are kept in lower case. Plain
// values; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/command_error.h"

namespace tamrel {

struct Url {
  std::string scheme;
  std::string host;
  std::optional<std::uint16_t> port;
  // "/" when the text has no path.
  std::string path_and_query;

  [[nodiscard]] std::string text() const;
  friend bool operator==(const Url&, const Url&) = default;
};

Result<Url> parse_url(std::string_view text);

}  // namespace tamrel
