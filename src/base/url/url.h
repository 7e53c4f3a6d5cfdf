// A URL parser and serialiser that follows the WHATWG URL Standard for the http and https
// schemes, so that every check the application makes on a URL (the AI endpoint policy, the
// official-endpoint test) and the address the HTTP client connects to come from one parse.
//
// Covered: trimming of leading and trailing C0 controls and spaces, removal of tabs and
// newlines, the scheme, user name and password, the host parser (percent-decoding, domain to
// ASCII with UTS-46 non-transitional processing, forbidden host code points, IPv4 numbers in
// decimal, hex, octal and short forms, IPv6 with compressed serialisation), the port with the
// scheme's default removed, backslash read as slash, path segments with dot segments and
// percent-encoding, query and fragment that keep absent and empty apart, and resolution of a
// relative reference against an http or https base. A URL of any other scheme is parsed only
// as far as its scheme (`scheme_only`), enough for a caller to refuse the scheme by name.
//
// Also the application/x-www-form-urlencoded serialiser and parser.
//
// Pure functions over values; any thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tamrel::url {

enum class HostKind : std::uint8_t { domain, ipv4, ipv6 };

struct Host {
  HostKind kind = HostKind::domain;
  std::string domain;                    // lower-case ASCII (domain)
  std::uint32_t ipv4 = 0;                // (ipv4)
  std::array<std::uint16_t, 8> ipv6{};   // (ipv6)
  friend bool operator==(const Host&, const Host&) = default;
};

// The host as a URL writes it: the domain, dotted decimal, or IPv6 in square brackets.
std::string serialize_host(const Host& host);

struct Url {
  std::string scheme;                    // lower case, without ":"
  bool scheme_only = false;              // a scheme other than http or https: nothing else parsed
  std::string username;                  // percent-encoded
  std::string password;                  // percent-encoded
  std::optional<Host> host;
  std::optional<std::uint16_t> port;     // absent when not given or equal to the default
  std::vector<std::string> path;         // segments, percent-encoded
  std::optional<std::string> query;      // without "?"; empty and absent differ
  std::optional<std::string> fragment;   // without "#"; empty and absent differ

  // The serialisation ("href").
  [[nodiscard]] std::string href() const;
  // The path as written: "/" + segments joined by "/".
  [[nodiscard]] std::string pathname() const;
  // The scheme's default port (80, 443), or none for other schemes.
  [[nodiscard]] std::optional<std::uint16_t> default_port() const;
};

// Parses `input` as an absolute URL, or relative to `base` (an http or https URL). None when the
// standard's parser fails.
std::optional<Url> parse(std::string_view input, const Url* base = nullptr);

// Decodes every "%XY" with two hex digits; other bytes stay.
std::string percent_decode(std::string_view text);

// application/x-www-form-urlencoded.
std::string form_urlencode_component(std::string_view text);
std::string form_urlencode(const std::vector<std::pair<std::string, std::string>>& pairs);
std::vector<std::pair<std::string, std::string>> form_urldecode(std::string_view text);

}  // namespace tamrel::url
