#include "document_canonical/block_role.h"

#include <string>
#include <utility>

#include "document_canonical/canonical_errors.h"

namespace tamrel::document_canonical {
namespace {

// Spellings accepted besides the words themselves.
constexpr std::pair<std::string_view, CanonicalBlockRole> role_aliases[] = {
    {"listitem", CanonicalBlockRole::ListItem},
    {"codeblock", CanonicalBlockRole::CodeBlock},
    {"blockquote", CanonicalBlockRole::Quote},
    {"block_quote", CanonicalBlockRole::Quote},
    {"math", CanonicalBlockRole::Equation},
    {"speakernote", CanonicalBlockRole::SpeakerNote},
    {"keyvalue", CanonicalBlockRole::KeyValue},
    {"authorlearningobjective", CanonicalBlockRole::AuthorLearningObjective},
    {"imagedescription", CanonicalBlockRole::ImageDescription},
};

// No role word or alias is longer than this; longer names are refused without copying them.
constexpr std::size_t longest_role_name = 25;

}  // namespace

std::string_view canonical_block_role_word(CanonicalBlockRole role) { return canonical_block_role_words.word(role); }

std::optional<CanonicalBlockRole> canonical_block_role_from_word(std::string_view word) {
  return canonical_block_role_words.find(word);
}

Result<CanonicalBlockRole> map_semantic_block_role(std::string_view name) {
  if (name.size() > longest_role_name) return std::unexpected(unsupported_semantic_block_role());
  std::string folded(name);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c == '-') c = '_';
  }
  if (const auto role = canonical_block_role_words.find(folded)) return *role;
  for (const auto& [alias, role] : role_aliases) {
    if (alias == folded) return role;
  }
  return std::unexpected(unsupported_semantic_block_role());
}

}  // namespace tamrel::document_canonical
