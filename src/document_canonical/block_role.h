// CanonicalBlockRole: what a canonical block is (title, heading, paragraph, table, ...), one of
// eighteen roles whose word is stored, hashed, carried by evidence and listed as a chunk's
// element type. `map_semantic_block_role` reads the many spellings adapters receive from their
// extractors; the JSON reader accepts the exact words only. Pure; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/command_error.h"
#include "document_canonical/json_words.h"

namespace tamrel::document_canonical {

enum class CanonicalBlockRole : std::uint8_t {
  Title,
  Heading,
  Paragraph,
  ListItem,
  Table,
  CodeBlock,
  Quote,
  Equation,
  Caption,
  Header,
  Footer,
  SpeakerNote,
  Footnote,
  Endnote,
  KeyValue,
  AuthorLearningObjective,
  Image,
  ImageDescription,
};

inline constexpr WordTable<CanonicalBlockRole, 18> canonical_block_role_words{
    "CanonicalBlockRole",
    {{{CanonicalBlockRole::Title, "title"},
      {CanonicalBlockRole::Heading, "heading"},
      {CanonicalBlockRole::Paragraph, "paragraph"},
      {CanonicalBlockRole::ListItem, "list_item"},
      {CanonicalBlockRole::Table, "table"},
      {CanonicalBlockRole::CodeBlock, "code_block"},
      {CanonicalBlockRole::Quote, "quote"},
      {CanonicalBlockRole::Equation, "equation"},
      {CanonicalBlockRole::Caption, "caption"},
      {CanonicalBlockRole::Header, "header"},
      {CanonicalBlockRole::Footer, "footer"},
      {CanonicalBlockRole::SpeakerNote, "speaker_note"},
      {CanonicalBlockRole::Footnote, "footnote"},
      {CanonicalBlockRole::Endnote, "endnote"},
      {CanonicalBlockRole::KeyValue, "key_value"},
      {CanonicalBlockRole::AuthorLearningObjective, "author_learning_objective"},
      {CanonicalBlockRole::Image, "image"},
      {CanonicalBlockRole::ImageDescription, "image_description"}}}};

std::string_view canonical_block_role_word(CanonicalBlockRole role);

// The role of an exact stored word, or none.
std::optional<CanonicalBlockRole> canonical_block_role_from_word(std::string_view word);

// Folds ASCII capitals to small letters, turns "-" into "_" and looks the result up among the
// roles' words and their run-together and alias forms ("listitem", "blockquote", "math", ...).
// Nothing is trimmed. Anything else is "document_semantic_element_unsupported".
Result<CanonicalBlockRole> map_semantic_block_role(std::string_view name);

}  // namespace tamrel::document_canonical

template <>
struct tamrel::json::Codec<tamrel::document_canonical::CanonicalBlockRole>
    : tamrel::document_canonical::WordCodec<tamrel::document_canonical::canonical_block_role_words> {};
