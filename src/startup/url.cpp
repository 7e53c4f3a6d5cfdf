#include "startup/url.h"

#include <fmt/core.h>

#include <algorithm>
#include <cctype>
#include <charconv>

#include "startup/startup_errors.h"

namespace tamrel {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool is_scheme(std::string_view text) {
  if (text.empty() || !std::isalpha(static_cast<unsigned char>(text.front()))) return false;
  return std::all_of(text.begin(), text.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '+' || c == '-' || c == '.';
  });
}

bool is_host_name(std::string_view text) {
  if (text.empty()) return false;
  return std::all_of(text.begin(), text.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
  });
}

bool is_bracketed_address(std::string_view text) {
  if (text.size() < 3 || text.front() != '[' || text.back() != ']') return false;
  return std::all_of(text.begin() + 1, text.end() - 1, [](unsigned char c) {
    return std::isxdigit(c) || c == ':' || c == '.';
  });
}

bool has_forbidden_character(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f; });
}

}  // namespace

std::string Url::text() const {
  std::string out = scheme + "://" + host;
  if (port) out += fmt::format(":{}", *port);
  if (path_and_query != "/") out += path_and_query;
  return out;
}

Result<Url> parse_url(std::string_view text) {
  const auto refuse = [&] { return std::unexpected(startup_errors::invalid_url(text)); };
  if (has_forbidden_character(text)) return refuse();
  const std::size_t separator = text.find("://");
  if (separator == std::string_view::npos || !is_scheme(text.substr(0, separator))) return refuse();
  Url url;
  url.scheme = lower(text.substr(0, separator));
  std::string_view rest = text.substr(separator + 3);
  const std::size_t path_start = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, path_start);
  // A query or fragment right after the authority still gets its "/".
  const std::string_view path = path_start == std::string_view::npos ? std::string_view() : rest.substr(path_start);
  if (path.empty() || path.front() != '/') url.path_and_query.push_back('/');
  url.path_and_query.append(path);
  if (authority.find('@') != std::string_view::npos) return refuse();

  std::string_view host = authority;
  const std::size_t colon = authority.rfind(':');
  if (colon != std::string_view::npos && authority.find(']', colon) == std::string_view::npos) {
    host = authority.substr(0, colon);
    const std::string_view port_text = authority.substr(colon + 1);
    unsigned value = 0;
    const auto [end, error] = std::from_chars(port_text.data(), port_text.data() + port_text.size(), value);
    if (port_text.empty() || error != std::errc() || end != port_text.data() + port_text.size() || value > 65535) {
      return refuse();
    }
    url.port = static_cast<std::uint16_t>(value);
  }
  if (!is_host_name(host) && !is_bracketed_address(host)) return refuse();
  url.host = lower(host);
  return url;
}

}  // namespace tamrel
