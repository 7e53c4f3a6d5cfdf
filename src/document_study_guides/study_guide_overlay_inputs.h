// Input records of the learner's study-guide overlays, on a document's guide and on a
// collection's guide: saving one (a note on the guide or a topic, a title or body override, a
// highlight), discarding one, and reading a collection's guide. `richDoc` is kept as the JSON
// value sent; its key is required but null is a value. Whether the overlay fits its guide is
// the operations' check. Plain values; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/json/codec.h"

namespace tamrel {

enum class StudyGuideOverlayKind { guide_note, topic_note, title_override, body_override, highlight };
constexpr auto describe_json(json::For<StudyGuideOverlayKind>) {
  return json::enumeration<StudyGuideOverlayKind>("StudyGuideOverlayKind",
                                                  {{StudyGuideOverlayKind::guide_note, "guide_note"},
                                                   {StudyGuideOverlayKind::topic_note, "topic_note"},
                                                   {StudyGuideOverlayKind::title_override, "title_override"},
                                                   {StudyGuideOverlayKind::body_override, "body_override"},
                                                   {StudyGuideOverlayKind::highlight, "highlight"}});
}

// `save_document_study_guide_overlay`: no overlay identifier creates one.
struct SaveStudyGuideOverlayInput {
  std::optional<std::string> overlay_id;
  std::string document_id;
  std::optional<std::string> guide_id;
  std::optional<std::string> topic_id;
  StudyGuideOverlayKind overlay_kind = StudyGuideOverlayKind::guide_note;
  std::optional<std::string> base_content_hash;
  json::Value rich_doc;
  std::string plain_text;
  std::optional<std::int64_t> expected_revision;
  friend bool operator==(const SaveStudyGuideOverlayInput&, const SaveStudyGuideOverlayInput&) = default;
};
constexpr auto describe_json(json::For<SaveStudyGuideOverlayInput>) {
  using R = SaveStudyGuideOverlayInput;
  return json::record<R>("SaveStudyGuideOverlayInput", json::optional("overlayId", &R::overlay_id),
                         json::required("documentId", &R::document_id), json::optional("guideId", &R::guide_id),
                         json::optional("topicId", &R::topic_id), json::required("overlayKind", &R::overlay_kind),
                         json::optional("baseContentHash", &R::base_content_hash),
                         json::required("richDoc", &R::rich_doc), json::required("plainText", &R::plain_text),
                         json::optional("expectedRevision", &R::expected_revision));
}

// `discard_document_study_guide_overlay`.
struct DiscardStudyGuideOverlayInput {
  std::string overlay_id;
  std::int64_t revision = 0;
  friend bool operator==(const DiscardStudyGuideOverlayInput&, const DiscardStudyGuideOverlayInput&) = default;
};
constexpr auto describe_json(json::For<DiscardStudyGuideOverlayInput>) {
  return json::record<DiscardStudyGuideOverlayInput>(
      "DiscardStudyGuideOverlayInput", json::required("overlayId", &DiscardStudyGuideOverlayInput::overlay_id),
      json::required("revision", &DiscardStudyGuideOverlayInput::revision));
}

// The overlay kinds of a collection's guide: the same five words, kept apart from the document
// guide's so that either set can change on its own.
enum class CollectionStudyGuideOverlayKind { guide_note, topic_note, title_override, body_override, highlight };
constexpr auto describe_json(json::For<CollectionStudyGuideOverlayKind>) {
  using K = CollectionStudyGuideOverlayKind;
  return json::enumeration<K>("CollectionStudyGuideOverlayKind",
                              {{K::guide_note, "guide_note"},
                               {K::topic_note, "topic_note"},
                               {K::title_override, "title_override"},
                               {K::body_override, "body_override"},
                               {K::highlight, "highlight"}});
}

// `get_collection_study_guide`.
struct GetCollectionStudyGuideInput {
  std::string collection_id;
  friend bool operator==(const GetCollectionStudyGuideInput&, const GetCollectionStudyGuideInput&) = default;
};
constexpr auto describe_json(json::For<GetCollectionStudyGuideInput>) {
  return json::record<GetCollectionStudyGuideInput>(
      "GetCollectionStudyGuideInput", json::required("collectionId", &GetCollectionStudyGuideInput::collection_id));
}

// `save_collection_study_guide_overlay`: no overlay identifier creates one.
struct SaveCollectionStudyGuideOverlayInput {
  std::optional<std::string> overlay_id;
  std::string collection_id;
  std::string guide_id;
  std::optional<std::string> block_key;
  CollectionStudyGuideOverlayKind overlay_kind = CollectionStudyGuideOverlayKind::guide_note;
  std::optional<std::string> base_content_hash;
  json::Value rich_doc;
  std::string plain_text;
  std::optional<std::int64_t> expected_revision;
  friend bool operator==(const SaveCollectionStudyGuideOverlayInput&,
                         const SaveCollectionStudyGuideOverlayInput&) = default;
};
constexpr auto describe_json(json::For<SaveCollectionStudyGuideOverlayInput>) {
  using R = SaveCollectionStudyGuideOverlayInput;
  return json::record<R>("SaveCollectionStudyGuideOverlayInput", json::optional("overlayId", &R::overlay_id),
                         json::required("collectionId", &R::collection_id), json::required("guideId", &R::guide_id),
                         json::optional("blockKey", &R::block_key), json::required("overlayKind", &R::overlay_kind),
                         json::optional("baseContentHash", &R::base_content_hash),
                         json::required("richDoc", &R::rich_doc), json::required("plainText", &R::plain_text),
                         json::optional("expectedRevision", &R::expected_revision));
}

}  // namespace tamrel
