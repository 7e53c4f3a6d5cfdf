#include "morvane/engine/file_uri.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/percent_encoding.h"

namespace morvane {
namespace {

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool is_scheme_char(char c) {
  return is_ascii_alpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// The URL Standard's preparation of the input: leading and trailing C0 controls and spaces
// removed, tabs and line breaks removed everywhere.
std::string prepared(std::string_view uri) {
  const auto is_c0_or_space = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!uri.empty() && is_c0_or_space(uri.front())) uri.remove_prefix(1);
  while (!uri.empty() && is_c0_or_space(uri.back())) uri.remove_suffix(1);
  std::string out;
  for (const char c : uri) {
    if (c != '\t' && c != '\n' && c != '\r') out.push_back(c);
  }
  return out;
}

bool is_single_dot(std::string_view segment) {
  return segment == "." || segment == "%2e" || segment == "%2E";
}

bool is_double_dot(std::string_view segment) {
  std::string lowered(segment);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(), ascii_lower);
  return lowered == ".." || lowered == ".%2e" || lowered == "%2e." || lowered == "%2e%2e";
}

// A host with a character the URL Standard forbids in a domain.
bool has_forbidden_domain_character(std::string_view host) {
  constexpr std::string_view kForbidden = " #%/:<>?@[\\]^|";
  return std::any_of(host.begin(), host.end(), [&](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F || kForbidden.find(c) != std::string_view::npos;
  });
}

ExtractionError invalid(std::string_view reason) {
  return ExtractionError::validation("invalid file URI for extraction input: " +
                                     std::string(reason));
}

}  // namespace

Result<std::filesystem::path> file_uri_to_path(std::string_view uri) {
  const std::string input = prepared(uri);
  std::string_view rest = input;

  const auto colon = rest.find(':');
  if (colon == std::string_view::npos || colon == 0 || !is_ascii_alpha(rest.front()) ||
      !std::all_of(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(colon),
                   is_scheme_char)) {
    return std::unexpected(invalid("relative URL without a base"));
  }
  std::string scheme(rest.substr(0, colon));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), ascii_lower);
  rest.remove_prefix(colon + 1);

  // The path ends at the query or the fragment, which a file path does not use.
  rest = rest.substr(0, rest.find_first_of("?#"));
  if (scheme != "file") {
    return std::unexpected(
        ExtractionError::unsupported_format("unsupported URI scheme for local file extraction: " +
                                            scheme));
  }

  const auto is_slash = [](char c) { return c == '/' || c == '\\'; };
  std::string host;
  if (rest.size() >= 2 && is_slash(rest[0]) && is_slash(rest[1])) {
    rest.remove_prefix(2);
    const auto host_end = std::find_if(rest.begin(), rest.end(), is_slash);
    const std::string_view raw_host(rest.data(), static_cast<std::size_t>(host_end - rest.begin()));
    const bool drive_letter = raw_host.size() == 2 && is_ascii_alpha(raw_host[0]) &&
                              (raw_host[1] == ':' || raw_host[1] == '|');
    if (!drive_letter) {
      rest.remove_prefix(raw_host.size());
      if (raw_host.starts_with('[')) {
        if (!raw_host.ends_with(']')) return std::unexpected(invalid("invalid IPv6 address"));
        host = std::string(raw_host);
      } else {
        host = *tamrel::percent_decode(raw_host, tamrel::MalformedEscape::keep_as_text);
        if (has_forbidden_domain_character(host)) {
          return std::unexpected(invalid("invalid domain character"));
        }
      }
      std::transform(host.begin(), host.end(), host.begin(), ascii_lower);
    }
  }
  if (!host.empty() && host != "localhost") {
    return std::unexpected(
        ExtractionError::unsupported_format("unsupported non-local file URI host: " + host));
  }

  std::vector<std::string_view> segments;
  bool ends_in_directory = false;
  std::size_t start = rest.empty() || !is_slash(rest.front()) ? 0 : 1;
  while (start <= rest.size()) {
    const auto end = std::find_if(rest.begin() + static_cast<std::ptrdiff_t>(start), rest.end(),
                                  is_slash);
    const auto stop = static_cast<std::size_t>(end - rest.begin());
    const std::string_view segment = rest.substr(start, stop - start);
    const bool last = stop == rest.size();
    ends_in_directory = false;
    if (is_double_dot(segment)) {
      if (!segments.empty()) segments.pop_back();
      ends_in_directory = last;
    } else if (is_single_dot(segment)) {
      ends_in_directory = last;
    } else {
      segments.push_back(segment);
    }
    if (last) break;
    start = stop + 1;
  }

  std::string path;
  for (const std::string_view segment : segments) {
    const std::string decoded = *tamrel::percent_decode(segment, tamrel::MalformedEscape::keep_as_text);
    if (decoded.find('/') != std::string::npos || decoded.find('\0') != std::string::npos) {
      return std::unexpected(
          ExtractionError::unsupported_format("unsupported file URI path: " + std::string(uri)));
    }
    path.push_back('/');
    path.append(decoded);
  }
  if (path.empty() || ends_in_directory) path.push_back('/');
  return std::filesystem::path(path);
}

}  // namespace morvane
