#include "startup/content_security_policy.h"

#include <vector>

namespace tamrel {
namespace {

constexpr std::string_view kDirectiveSeparator = "; ";

std::vector<std::string> split_directives(std::string_view policy) {
  std::vector<std::string> directives;
  std::size_t start = 0;
  while (start <= policy.size()) {
    const std::size_t end = policy.find(kDirectiveSeparator, start);
    directives.emplace_back(policy.substr(start, end == std::string_view::npos ? policy.npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + kDirectiveSeparator.size();
  }
  return directives;
}

std::string_view directive_name(std::string_view directive) { return directive.substr(0, directive.find(' ')); }

std::string_view directive_sources(std::string_view directive) {
  const std::size_t space = directive.find(' ');
  return space == std::string_view::npos ? std::string_view() : directive.substr(space + 1);
}

void append_sources(std::string& directive, std::span<const ContentSecurityHash> hashes, ContentSecurityHash::Kind kind) {
  for (const ContentSecurityHash& hash : hashes) {
    if (hash.kind == kind) {
      directive += ' ';
      directive += hash.source;
    }
  }
}

}  // namespace

std::string served_content_security_policy(std::string_view stored_policy,
                                           std::span<const ContentSecurityHash> hashes) {
  std::vector<std::string> directives = split_directives(stored_policy);
  std::string script_directive = "script-src";
  for (std::string& directive : directives) {
    const std::string_view name = directive_name(directive);
    if (name == "default-src") {
      const std::string_view sources = directive_sources(directive);
      if (!sources.empty()) {
        script_directive += ' ';
        script_directive += sources;
      }
    } else if (name == "style-src") {
      append_sources(directive, hashes, ContentSecurityHash::Kind::Style);
    }
  }
  append_sources(script_directive, hashes, ContentSecurityHash::Kind::Script);

  std::string served;
  for (const std::string& directive : directives) {
    served += directive;
    served += kDirectiveSeparator;
  }
  served += script_directive;
  return served;
}

}  // namespace tamrel
