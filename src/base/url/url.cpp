#include "base/url/url.h"

#include <idn2.h>

#include <algorithm>
#include <limits>

#include "base/utf8.h"

namespace tamrel::url {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ascii_hex(char c) { return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
char to_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
int hex_value(char c) {
  if (is_ascii_digit(c)) return c - '0';
  return to_lower(c) - 'a' + 10;
}

// The percent-encode sets, each a superset of the one before it.
enum class EncodeSet { c0, fragment, query, special_query, path, userinfo, component, form };

bool in_set(unsigned char c, EncodeSet set) {
  if (c < 0x20 || c > 0x7E) return true;
  switch (set) {
    case EncodeSet::c0:
      return false;
    case EncodeSet::fragment:
      return c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
    case EncodeSet::special_query:
      if (c == '\'') return true;
      [[fallthrough]];
    case EncodeSet::query:
      return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>';
    case EncodeSet::path:
      return in_set(c, EncodeSet::query) || c == '?' || c == '`' || c == '{' || c == '}';
    case EncodeSet::userinfo:
      return in_set(c, EncodeSet::path) || c == '/' || c == ':' || c == ';' || c == '=' || c == '@' ||
             (c >= '[' && c <= ']') || c == '|';
    case EncodeSet::component:
      return in_set(c, EncodeSet::userinfo) || c == '$' || c == '%' || c == '&' || c == '+' || c == ',';
    case EncodeSet::form:
      return in_set(c, EncodeSet::component) || c == '!' || (c >= '\'' && c <= ')') || c == '~';
  }
  return true;
}

void append_encoded(std::string& out, char c, EncodeSet set) {
  const auto byte = static_cast<unsigned char>(c);
  if (!in_set(byte, set)) {
    out += c;
    return;
  }
  out += '%';
  out += kHex[byte >> 4];
  out += kHex[byte & 0xF];
}

bool is_forbidden_host_code_point(unsigned char c) {
  switch (c) {
    case 0x00: case '\t': case '\n': case '\r': case ' ': case '#': case '/': case ':': case '<':
    case '>': case '?': case '@': case '[': case '\\': case ']': case '^': case '|':
      return true;
    default:
      return false;
  }
}

bool is_forbidden_domain_code_point(unsigned char c) {
  return is_forbidden_host_code_point(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

// The IPv4 number parser: decimal, "0x" hex or leading-zero octal. Values past 2^32 saturate
// (they fail later either way). None on an empty part or a digit outside the radix.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view input) {
  if (input.empty()) return std::nullopt;
  int radix = 10;
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
    input.remove_prefix(2);
    radix = 16;
  } else if (input.size() >= 2 && input[0] == '0') {
    input.remove_prefix(1);
    radix = 8;
  }
  if (input.empty()) return 0;
  std::uint64_t value = 0;
  for (const char c : input) {
    int digit = -1;
    if (radix == 16 && is_ascii_hex(c)) digit = hex_value(c);
    if (radix == 10 && is_ascii_digit(c)) digit = c - '0';
    if (radix == 8 && c >= '0' && c <= '7') digit = c - '0';
    if (digit < 0) return std::nullopt;
    if (value < (std::uint64_t{1} << 40)) value = value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(digit);
  }
  return value;
}

std::vector<std::string_view> split_dots(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = text.find('.', start);
    if (dot == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, dot - start));
    start = dot + 1;
  }
}

bool ends_in_a_number(std::string_view domain) {
  std::vector<std::string_view> parts = split_dots(domain);
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  const std::string_view last = parts.back();
  if (!last.empty() && last.find_first_not_of("0123456789") == std::string_view::npos) return true;
  return parse_ipv4_number(last).has_value();
}

std::optional<std::uint32_t> parse_ipv4(std::string_view input) {
  std::vector<std::string_view> parts = split_dots(input);
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::vector<std::uint64_t> numbers;
  for (const std::string_view part : parts) {
    const auto number = parse_ipv4_number(part);
    if (!number) return std::nullopt;
    numbers.push_back(*number);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  const std::uint64_t limit = std::uint64_t{1} << (8 * (5 - numbers.size()));
  if (numbers.back() >= limit) return std::nullopt;
  std::uint64_t address = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  return static_cast<std::uint32_t>(address);
}

std::optional<std::array<std::uint16_t, 8>> parse_ipv6(std::string_view input) {
  std::array<std::uint16_t, 8> address{};
  std::size_t piece_index = 0;
  std::optional<std::size_t> compress;
  std::size_t pointer = 0;
  const auto at = [&](std::size_t i) -> int { return i < input.size() ? static_cast<unsigned char>(input[i]) : -1; };
  if (at(pointer) == ':') {
    if (at(pointer + 1) != ':') return std::nullopt;
    pointer += 2;
    ++piece_index;
    compress = piece_index;
  }
  while (at(pointer) != -1) {
    if (piece_index == 8) return std::nullopt;
    if (at(pointer) == ':') {
      if (compress) return std::nullopt;
      ++pointer;
      ++piece_index;
      compress = piece_index;
      continue;
    }
    std::uint32_t value = 0;
    std::size_t length = 0;
    while (length < 4 && at(pointer) != -1 && is_ascii_hex(static_cast<char>(at(pointer)))) {
      value = value * 16 + static_cast<std::uint32_t>(hex_value(static_cast<char>(at(pointer))));
      ++pointer;
      ++length;
    }
    if (at(pointer) == '.') {
      if (length == 0) return std::nullopt;
      pointer -= length;
      if (piece_index > 6) return std::nullopt;
      int numbers_seen = 0;
      while (at(pointer) != -1) {
        std::optional<std::uint32_t> ipv4_piece;
        if (numbers_seen > 0) {
          if (at(pointer) == '.' && numbers_seen < 4) {
            ++pointer;
          } else {
            return std::nullopt;
          }
        }
        if (at(pointer) == -1 || !is_ascii_digit(static_cast<char>(at(pointer)))) return std::nullopt;
        while (at(pointer) != -1 && is_ascii_digit(static_cast<char>(at(pointer)))) {
          const std::uint32_t number = static_cast<std::uint32_t>(at(pointer) - '0');
          if (!ipv4_piece) {
            ipv4_piece = number;
          } else if (*ipv4_piece == 0) {
            return std::nullopt;
          } else {
            ipv4_piece = *ipv4_piece * 10 + number;
          }
          if (*ipv4_piece > 255) return std::nullopt;
          ++pointer;
        }
        address[piece_index] = static_cast<std::uint16_t>(address[piece_index] * 0x100 + *ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
      }
      if (numbers_seen != 4) return std::nullopt;
      break;
    }
    if (at(pointer) == ':') {
      ++pointer;
      if (at(pointer) == -1) return std::nullopt;
    } else if (at(pointer) != -1) {
      return std::nullopt;
    }
    address[piece_index] = static_cast<std::uint16_t>(value);
    ++piece_index;
  }
  if (compress) {
    std::size_t swaps = piece_index - *compress;
    piece_index = 7;
    while (piece_index != 0 && swaps > 0) {
      std::swap(address[piece_index], address[*compress + swaps - 1]);
      --piece_index;
      --swaps;
    }
  } else if (piece_index != 8) {
    return std::nullopt;
  }
  return address;
}

// Domain to ASCII, label by label. Plain ASCII labels that are not punycode only need
// lower-casing (hyphens are not checked, as the URL standard asks); every other label goes
// through UTS-46 (non-transitional) in libidn2. The ideographic and full-width full stops
// separate labels like ".".
std::optional<std::string> domain_to_ascii(const std::string& domain) {
  if (!utf8::is_valid(domain)) return std::nullopt;
  std::string ascii;
  ascii.reserve(domain.size());
  std::string label;
  const auto flush_label = [&]() -> bool {
    bool plain = true;
    for (const char c : label) plain = plain && static_cast<unsigned char>(c) < 0x80;
    std::string lowered;
    lowered.reserve(label.size());
    for (const char c : label) lowered += to_lower(c);
    if (plain && !lowered.starts_with("xn--")) {
      ascii += lowered;
    } else {
      char* output = nullptr;
      const int code = idn2_to_ascii_8z(label.c_str(), &output, IDN2_NONTRANSITIONAL | IDN2_NFC_INPUT);
      if (code != IDN2_OK || output == nullptr) {
        if (output != nullptr) idn2_free(output);
        return false;
      }
      for (const char* c = output; *c != '\0'; ++c) ascii += to_lower(*c);
      idn2_free(output);
    }
    label.clear();
    return true;
  };
  for (std::size_t i = 0; i < domain.size();) {
    const std::string_view rest = std::string_view(domain).substr(i);
    std::size_t stop = 0;
    if (rest.starts_with('.')) stop = 1;
    if (rest.starts_with("\xE3\x80\x82") || rest.starts_with("\xEF\xBC\x8E") || rest.starts_with("\xEF\xBD\xA1")) stop = 3;
    if (stop == 0) {
      label += domain[i++];
      continue;
    }
    if (!flush_label()) return std::nullopt;
    ascii += '.';
    i += stop;
  }
  if (!flush_label()) return std::nullopt;
  return ascii;
}

std::optional<Host> parse_host(std::string_view input) {
  if (input.starts_with('[')) {
    if (!input.ends_with(']')) return std::nullopt;
    const auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return std::nullopt;
    Host host;
    host.kind = HostKind::ipv6;
    host.ipv6 = *address;
    return host;
  }
  const auto ascii = domain_to_ascii(percent_decode(input));
  if (!ascii || ascii->empty()) return std::nullopt;
  for (const char c : *ascii) {
    if (is_forbidden_domain_code_point(static_cast<unsigned char>(c))) return std::nullopt;
  }
  if (ends_in_a_number(*ascii)) {
    const auto address = parse_ipv4(*ascii);
    if (!address) return std::nullopt;
    Host host;
    host.kind = HostKind::ipv4;
    host.ipv4 = *address;
    return host;
  }
  Host host;
  host.domain = *ascii;
  return host;
}

bool is_single_dot(std::string_view segment) {
  return segment == "." || (segment.size() == 3 && segment[0] == '%' && segment[1] == '2' && to_lower(segment[2]) == 'e');
}

bool is_double_dot(std::string_view segment) {
  if (segment == "..") return true;
  const auto dot = [](std::string_view s) { return s == "." || is_single_dot(s); };
  if (segment.size() == 4) return (segment[0] == '.' && dot(segment.substr(1))) || (dot(segment.substr(0, 3)) && segment[3] == '.');
  if (segment.size() == 6) return is_single_dot(segment.substr(0, 3)) && is_single_dot(segment.substr(3));
  return false;
}

enum class State {
  scheme_start, scheme, no_scheme, special_relative_or_authority, relative, relative_slash,
  special_authority_slashes, special_authority_ignore_slashes, authority, host, port, path_start,
  path, query, fragment
};

}  // namespace

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() + 0 && is_ascii_hex(text[i + 1]) && is_ascii_hex(text[i + 2])) {
      out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string serialize_host(const Host& host) {
  switch (host.kind) {
    case HostKind::domain:
      return host.domain;
    case HostKind::ipv4:
      return std::to_string(host.ipv4 >> 24) + "." + std::to_string((host.ipv4 >> 16) & 0xFF) + "." +
             std::to_string((host.ipv4 >> 8) & 0xFF) + "." + std::to_string(host.ipv4 & 0xFF);
    case HostKind::ipv6: {
      // The first longest run of two or more zero pieces is written as "::".
      std::size_t best_start = 8, best_length = 1;
      for (std::size_t i = 0; i < 8;) {
        if (host.ipv6[i] != 0) {
          ++i;
          continue;
        }
        std::size_t j = i;
        while (j < 8 && host.ipv6[j] == 0) ++j;
        if (j - i > best_length) {
          best_start = i;
          best_length = j - i;
        }
        i = j;
      }
      std::string out = "[";
      bool ignore0 = false;
      for (std::size_t i = 0; i < 8; ++i) {
        if (ignore0 && host.ipv6[i] == 0) continue;
        ignore0 = false;
        if (i == best_start) {
          out += i == 0 ? "::" : ":";
          ignore0 = true;
          continue;
        }
        char piece[8];
        static constexpr char kLowerHex[] = "0123456789abcdef";
        int length = 0;
        bool started = false;
        for (int shift = 12; shift >= 0; shift -= 4) {
          const int digit = (host.ipv6[i] >> shift) & 0xF;
          if (digit != 0 || started || shift == 0) {
            piece[length++] = kLowerHex[digit];
            started = true;
          }
        }
        out.append(piece, static_cast<std::size_t>(length));
        if (i != 7) out += ':';
      }
      out += ']';
      return out;
    }
  }
  return {};
}

std::optional<std::uint16_t> Url::default_port() const {
  if (scheme == "http") return 80;
  if (scheme == "https") return 443;
  return std::nullopt;
}

std::string Url::pathname() const {
  std::string out;
  for (const std::string& segment : path) {
    out += '/';
    out += segment;
  }
  return out;
}

std::string Url::href() const {
  std::string out = scheme + ":";
  if (scheme_only) return out;
  if (host) {
    out += "//";
    if (!username.empty() || !password.empty()) {
      out += username;
      if (!password.empty()) out += ":" + password;
      out += '@';
    }
    out += serialize_host(*host);
    if (port) out += ":" + std::to_string(*port);
  }
  out += pathname();
  if (query) out += "?" + *query;
  if (fragment) out += "#" + *fragment;
  return out;
}

std::optional<Url> parse(std::string_view raw, const Url* base) {
  // Leading and trailing C0 controls and spaces go; tabs and newlines anywhere are removed.
  while (!raw.empty() && static_cast<unsigned char>(raw.front()) <= 0x20) raw.remove_prefix(1);
  while (!raw.empty() && static_cast<unsigned char>(raw.back()) <= 0x20) raw.remove_suffix(1);
  std::string input;
  input.reserve(raw.size());
  for (const char c : raw) {
    if (c != '\t' && c != '\n' && c != '\r') input += c;
  }
  if (base != nullptr && (base->scheme_only || base->default_port() == std::nullopt)) base = nullptr;

  Url url;
  State state = State::scheme_start;
  std::string buffer;
  bool at_sign_seen = false, inside_brackets = false, password_token_seen = false;
  std::uint32_t port_value = 0;
  const std::ptrdiff_t length = static_cast<std::ptrdiff_t>(input.size());
  const auto remaining_starts_with = [&](std::ptrdiff_t pointer, char c) {
    return pointer + 1 < length && input[static_cast<std::size_t>(pointer + 1)] == c;
  };

  for (std::ptrdiff_t pointer = 0; pointer <= length; ++pointer) {
    const int c = pointer < length ? static_cast<unsigned char>(input[static_cast<std::size_t>(pointer)]) : -1;
    const bool eof = c == -1;
    const bool slashish = c == '/' || c == '\\';
    switch (state) {
      case State::scheme_start:
        if (!eof && is_ascii_alpha(static_cast<char>(c))) {
          buffer += to_lower(static_cast<char>(c));
          state = State::scheme;
        } else {
          state = State::no_scheme;
          --pointer;
        }
        break;
      case State::scheme:
        if (!eof && (is_ascii_alpha(static_cast<char>(c)) || is_ascii_digit(static_cast<char>(c)) || c == '+' || c == '-' ||
                     c == '.')) {
          buffer += to_lower(static_cast<char>(c));
        } else if (c == ':') {
          url.scheme = std::move(buffer);
          buffer.clear();
          if (url.scheme != "http" && url.scheme != "https") {
            url.scheme_only = true;
            return url;
          }
          if (base != nullptr && base->scheme == url.scheme) {
            state = State::special_relative_or_authority;
          } else {
            state = State::special_authority_slashes;
          }
        } else {
          buffer.clear();
          state = State::no_scheme;
          pointer = -1;
        }
        break;
      case State::no_scheme:
        if (base == nullptr) return std::nullopt;
        state = State::relative;
        --pointer;
        break;
      case State::special_relative_or_authority:
        if (c == '/' && remaining_starts_with(pointer, '/')) {
          state = State::special_authority_ignore_slashes;
          ++pointer;
        } else {
          state = State::relative;
          --pointer;
        }
        break;
      case State::relative:
        url.scheme = base->scheme;
        if (slashish) {
          state = State::relative_slash;
        } else {
          url.username = base->username;
          url.password = base->password;
          url.host = base->host;
          url.port = base->port;
          url.path = base->path;
          url.query = base->query;
          if (c == '?') {
            url.query = "";
            state = State::query;
          } else if (c == '#') {
            url.fragment = "";
            state = State::fragment;
          } else if (!eof) {
            url.query.reset();
            if (!url.path.empty()) url.path.pop_back();
            state = State::path;
            --pointer;
          }
        }
        break;
      case State::relative_slash:
        if (slashish) {
          state = State::special_authority_ignore_slashes;
        } else {
          url.username = base->username;
          url.password = base->password;
          url.host = base->host;
          url.port = base->port;
          state = State::path;
          --pointer;
        }
        break;
      case State::special_authority_slashes:
        state = State::special_authority_ignore_slashes;
        if (c == '/' && remaining_starts_with(pointer, '/')) {
          ++pointer;
        } else {
          --pointer;
        }
        break;
      case State::special_authority_ignore_slashes:
        if (!slashish) {
          state = State::authority;
          --pointer;
        }
        break;
      case State::authority:
        if (c == '@') {
          if (at_sign_seen) buffer.insert(0, "%40");
          at_sign_seen = true;
          for (const char b : buffer) {
            if (b == ':' && !password_token_seen) {
              password_token_seen = true;
              continue;
            }
            append_encoded(password_token_seen ? url.password : url.username, b, EncodeSet::userinfo);
          }
          buffer.clear();
        } else if (eof || slashish || c == '?' || c == '#') {
          if (at_sign_seen && buffer.empty()) return std::nullopt;
          pointer -= static_cast<std::ptrdiff_t>(buffer.size()) + 1;
          buffer.clear();
          state = State::host;
        } else {
          buffer += static_cast<char>(c);
        }
        break;
      case State::host:
        if (c == ':' && !inside_brackets) {
          if (buffer.empty()) return std::nullopt;
          url.host = parse_host(buffer);
          if (!url.host) return std::nullopt;
          buffer.clear();
          state = State::port;
        } else if (eof || slashish || c == '?' || c == '#') {
          --pointer;
          if (buffer.empty()) return std::nullopt;
          url.host = parse_host(buffer);
          if (!url.host) return std::nullopt;
          buffer.clear();
          state = State::path_start;
        } else {
          if (c == '[') inside_brackets = true;
          if (c == ']') inside_brackets = false;
          buffer += static_cast<char>(c);
        }
        break;
      case State::port:
        if (!eof && is_ascii_digit(static_cast<char>(c))) {
          // Leading zeros may be many; the value saturates past the largest port.
          port_value = std::min<std::uint32_t>(port_value * 10 + static_cast<std::uint32_t>(c - '0'), 70000);
          buffer = "1";
        } else if (eof || slashish || c == '?' || c == '#') {
          if (!buffer.empty()) {
            const std::uint32_t number = port_value;
            if (number > 65535) return std::nullopt;
            if (static_cast<std::uint16_t>(number) == url.default_port()) {
              url.port.reset();
            } else {
              url.port = static_cast<std::uint16_t>(number);
            }
            buffer.clear();
          }
          state = State::path_start;
          --pointer;
        } else {
          return std::nullopt;
        }
        break;
      case State::path_start:
        state = State::path;
        if (!slashish) --pointer;
        break;
      case State::path:
        if (eof || slashish || c == '?' || c == '#') {
          if (is_double_dot(buffer)) {
            if (!url.path.empty()) url.path.pop_back();
            if (!slashish) url.path.emplace_back();
          } else if (is_single_dot(buffer)) {
            if (!slashish) url.path.emplace_back();
          } else {
            url.path.push_back(buffer);
          }
          buffer.clear();
          if (c == '?') {
            url.query = "";
            state = State::query;
          } else if (c == '#') {
            url.fragment = "";
            state = State::fragment;
          }
        } else {
          append_encoded(buffer, static_cast<char>(c), EncodeSet::path);
        }
        break;
      case State::query:
        if (eof || c == '#') {
          for (const char b : buffer) append_encoded(*url.query, b, EncodeSet::special_query);
          buffer.clear();
          if (c == '#') {
            url.fragment = "";
            state = State::fragment;
          }
        } else {
          buffer += static_cast<char>(c);
        }
        break;
      case State::fragment:
        if (!eof) append_encoded(*url.fragment, static_cast<char>(c), EncodeSet::fragment);
        break;
    }
  }
  return url;
}

std::string form_urlencode_component(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == ' ') {
      out += '+';
    } else {
      append_encoded(out, c, EncodeSet::form);
    }
  }
  return out;
}

std::string form_urlencode(const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::string out;
  for (const auto& [name, value] : pairs) {
    if (!out.empty()) out += '&';
    out += form_urlencode_component(name);
    out += '=';
    out += form_urlencode_component(value);
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> form_urldecode(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> pairs;
  const auto decode = [](std::string_view part) {
    std::string plus;
    plus.reserve(part.size());
    for (const char c : part) plus += c == '+' ? ' ' : c;
    const std::string bytes = percent_decode(plus);
    std::string out;
    utf8::append_lossy(out, bytes);
    return out;
  };
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('&', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view sequence = text.substr(start, end - start);
    if (!sequence.empty()) {
      const std::size_t equals = sequence.find('=');
      const std::string_view name = sequence.substr(0, equals);
      const std::string_view value = equals == std::string_view::npos ? std::string_view() : sequence.substr(equals + 1);
      pairs.emplace_back(decode(name), decode(value));
    }
    start = end + 1;
  }
  return pairs;
}

}  // namespace tamrel::url
