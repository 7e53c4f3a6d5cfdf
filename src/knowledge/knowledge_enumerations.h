// The enumerations of knowledge records: the authority class of content (ContentOrigin), the
// kind of a knowledge source, the kind and importance of a knowledge unit, and the disposition
// of a coverage region. Each is written as its name; it is read from the name as a JSON string
// or from an object whose only member is named by it and holds null ({"core":null}). Names are
// compared exactly. Pure; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/json/codec.h"

namespace tamrel::knowledge {

// Authority class of a source, a unit or a piece of evidence.
enum class ContentOrigin : std::uint8_t { SourceDocument, UserAuthored, Generated, Conversation };

enum class KnowledgeSourceKind : std::uint8_t { Document, Card, Guide, Conversation };

enum class KnowledgeKind : std::uint8_t { Definition, Relationship, Comparison, Process, Fact };

enum class Importance : std::uint8_t { Core, Supporting, Detail };

// What became of one evidence region of an extraction window.
enum class Disposition : std::uint8_t { Interpreted, RetainedMetadata, NoLearning, Unreadable, Unresolved };

// The kind named exactly by `name`, none for any other text.
std::optional<KnowledgeKind> knowledge_kind_from_name(std::string_view name);

constexpr auto describe_json(json::For<ContentOrigin>) {
  return json::enumeration<ContentOrigin>("ContentOrigin", {{ContentOrigin::SourceDocument, "source_document"},
                                                            {ContentOrigin::UserAuthored, "user_authored"},
                                                            {ContentOrigin::Generated, "generated"},
                                                            {ContentOrigin::Conversation, "conversation"}});
}
constexpr auto describe_json(json::For<KnowledgeSourceKind>) {
  return json::enumeration<KnowledgeSourceKind>("KnowledgeSourceKind",
                                                {{KnowledgeSourceKind::Document, "document"},
                                                 {KnowledgeSourceKind::Card, "card"},
                                                 {KnowledgeSourceKind::Guide, "guide"},
                                                 {KnowledgeSourceKind::Conversation, "conversation"}});
}
constexpr auto describe_json(json::For<KnowledgeKind>) {
  return json::enumeration<KnowledgeKind>("KnowledgeKind", {{KnowledgeKind::Definition, "definition"},
                                                            {KnowledgeKind::Relationship, "relationship"},
                                                            {KnowledgeKind::Comparison, "comparison"},
                                                            {KnowledgeKind::Process, "process"},
                                                            {KnowledgeKind::Fact, "fact"}});
}
constexpr auto describe_json(json::For<Importance>) {
  return json::enumeration<Importance>(
      "Importance",
      {{Importance::Core, "core"}, {Importance::Supporting, "supporting"}, {Importance::Detail, "detail"}});
}
constexpr auto describe_json(json::For<Disposition>) {
  return json::enumeration<Disposition>("Disposition", {{Disposition::Interpreted, "interpreted"},
                                                        {Disposition::RetainedMetadata, "retained_metadata"},
                                                        {Disposition::NoLearning, "no_learning"},
                                                        {Disposition::Unreadable, "unreadable"},
                                                        {Disposition::Unresolved, "unresolved"}});
}

// A KnowledgeKind read from its name as a JSON string only (the kind recorded in a deferred
// annotation); written as the name.
struct KnowledgeKindName {
  template <class Src>
  static bool decode(Src& s, KnowledgeKind& out) {
    json::Shape shape{};
    if (!s.shape(shape)) return false;
    if (shape != json::Shape::String) return s.invalid_type("a string");
    std::string scratch;
    std::string_view name;
    if (!s.read_string(scratch, name)) return false;
    const std::optional<KnowledgeKind> kind = knowledge_kind_from_name(name);
    if (!kind) return s.fail(json::unknown_variant(name, json::EnumerationCodec<KnowledgeKind>::desc.wire_names));
    out = *kind;
    return true;
  }
  static void encode(std::string& out, KnowledgeKind kind) { json::EnumerationCodec<KnowledgeKind>::encode(out, kind); }
};

}  // namespace tamrel::knowledge
