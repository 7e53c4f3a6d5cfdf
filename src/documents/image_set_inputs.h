// Input records of the image-set commands. An image set is an ordered set of images stored as
// one document: its members are images first staged as files (whole or in chunks), each with a
// rotation in quarter turns and an optional crop, and its recognised text regions can be
// included, excluded or marked as metadata by per-region overrides. Decoding checks keys and
// kinds only: any u8 rotation, crops with any edges, offsets beyond the file and Base64 that
// does not decode all reach the operations, which judge them. Plain values; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json/codec.h"

namespace tamrel {

// `inspect_image_set`: staged image files, in order.
struct InspectImageSetInput {
  std::vector<std::string> staged_file_ids;
  friend bool operator==(const InspectImageSetInput&, const InspectImageSetInput&) = default;
};
constexpr auto describe_json(json::For<InspectImageSetInput>) {
  return json::record<InspectImageSetInput>("InspectImageSetInput",
                                            json::required("stagedFileIds", &InspectImageSetInput::staged_file_ids));
}

// A crop of an image, or the part of a member image to preview. Integers are taken as floats.
struct InclusionCrop {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
  friend bool operator==(const InclusionCrop&, const InclusionCrop&) = default;
};
constexpr auto describe_json(json::For<InclusionCrop>) {
  return json::record<InclusionCrop>("InclusionCrop", json::required("left", &InclusionCrop::left),
                                     json::required("top", &InclusionCrop::top),
                                     json::required("right", &InclusionCrop::right),
                                     json::required("bottom", &InclusionCrop::bottom));
}

// A staged image that becomes a member of a set.
struct ImageSelectionInput {
  std::string staged_file_id;
  std::uint8_t quarter_turns = 0;
  std::optional<InclusionCrop> inclusion;
  friend bool operator==(const ImageSelectionInput&, const ImageSelectionInput&) = default;
};
constexpr auto describe_json(json::For<ImageSelectionInput>) {
  return json::record<ImageSelectionInput>("ImageSelectionInput",
                                           json::required("stagedFileId", &ImageSelectionInput::staged_file_id),
                                           json::required("quarterTurns", &ImageSelectionInput::quarter_turns),
                                           json::optional("inclusion", &ImageSelectionInput::inclusion));
}

// `import_image_set`: a new image-set document from staged images, in set order.
struct ImportImageSetInput {
  std::string operation_id;
  std::string title;
  std::vector<ImageSelectionInput> members;
  friend bool operator==(const ImportImageSetInput&, const ImportImageSetInput&) = default;
};
constexpr auto describe_json(json::For<ImportImageSetInput>) {
  return json::record<ImportImageSetInput>(
      "ImportImageSetInput", json::required("operationId", &ImportImageSetInput::operation_id),
      json::required("title", &ImportImageSetInput::title), json::required("members", &ImportImageSetInput::members));
}

// `get_image_set`.
struct ImageSetInput {
  std::string document_id;
  friend bool operator==(const ImageSetInput&, const ImageSetInput&) = default;
};
constexpr auto describe_json(json::For<ImageSetInput>) {
  return json::record<ImageSetInput>("ImageSetInput", json::required("documentId", &ImageSetInput::document_id));
}

// `get_image_set_preview`: one member, optionally a part of it.
struct ImagePreviewInput {
  std::string document_id;
  std::string member_id;
  std::int64_t expected_revision = 0;
  std::optional<InclusionCrop> viewport;
  friend bool operator==(const ImagePreviewInput&, const ImagePreviewInput&) = default;
};
constexpr auto describe_json(json::For<ImagePreviewInput>) {
  return json::record<ImagePreviewInput>("ImagePreviewInput",
                                         json::required("documentId", &ImagePreviewInput::document_id),
                                         json::required("memberId", &ImagePreviewInput::member_id),
                                         json::required("expectedRevision", &ImagePreviewInput::expected_revision),
                                         json::optional("viewport", &ImagePreviewInput::viewport));
}

// What the learner decided for one recognised text region.
enum class RegionOverride { include, exclude, metadata };
constexpr auto describe_json(json::For<RegionOverride>) {
  return json::enumeration<RegionOverride>("RegionOverride", {{RegionOverride::include, "include"},
                                                              {RegionOverride::exclude, "exclude"},
                                                              {RegionOverride::metadata, "metadata"}});
}

// One region's override; none takes a previous override back.
struct FilterChange {
  std::string region_id;
  std::optional<RegionOverride> action;
  friend bool operator==(const FilterChange&, const FilterChange&) = default;
};
constexpr auto describe_json(json::For<FilterChange>) {
  return json::record<FilterChange>("FilterChange", json::required("regionId", &FilterChange::region_id),
                                    json::optional("action", &FilterChange::action));
}

// `set_image_set_filters`.
struct SetImageFiltersInput {
  std::string operation_id;
  std::string document_id;
  std::int64_t expected_revision = 0;
  std::int64_t expected_filter_revision = 0;
  bool include_interface = false;
  std::vector<FilterChange> overrides;
  friend bool operator==(const SetImageFiltersInput&, const SetImageFiltersInput&) = default;
};
constexpr auto describe_json(json::For<SetImageFiltersInput>) {
  using R = SetImageFiltersInput;
  return json::record<R>("SetImageFiltersInput", json::required("operationId", &R::operation_id),
                         json::required("documentId", &R::document_id),
                         json::required("expectedRevision", &R::expected_revision),
                         json::required("expectedFilterRevision", &R::expected_filter_revision),
                         json::required("includeInterface", &R::include_interface),
                         json::required("overrides", &R::overrides));
}

// The rotation and crop of an existing member.
struct MemberEdit {
  std::string member_id;
  std::uint8_t quarter_turns = 0;
  std::optional<InclusionCrop> inclusion;
  friend bool operator==(const MemberEdit&, const MemberEdit&) = default;
};
constexpr auto describe_json(json::For<MemberEdit>) {
  return json::record<MemberEdit>("MemberEdit", json::required("memberId", &MemberEdit::member_id),
                                  json::required("quarterTurns", &MemberEdit::quarter_turns),
                                  json::optional("inclusion", &MemberEdit::inclusion));
}

// `amend_image_set`: member edits, and staged images appended as new members.
struct AmendImageSetInput {
  std::string operation_id;
  std::string document_id;
  std::int64_t expected_revision = 0;
  std::int64_t expected_filter_revision = 0;
  std::vector<MemberEdit> members;
  std::vector<ImageSelectionInput> append;
  friend bool operator==(const AmendImageSetInput&, const AmendImageSetInput&) = default;
};
constexpr auto describe_json(json::For<AmendImageSetInput>) {
  using R = AmendImageSetInput;
  return json::record<R>("AmendImageSetInput", json::required("operationId", &R::operation_id),
                         json::required("documentId", &R::document_id),
                         json::required("expectedRevision", &R::expected_revision),
                         json::required("expectedFilterRevision", &R::expected_filter_revision),
                         json::required("members", &R::members), json::defaulted("append", &R::append));
}

// `prepare_image_set`.
struct PrepareImageSetInput {
  std::string document_id;
  bool retry_unreadable = false;
  friend bool operator==(const PrepareImageSetInput&, const PrepareImageSetInput&) = default;
};
constexpr auto describe_json(json::For<PrepareImageSetInput>) {
  return json::record<PrepareImageSetInput>(
      "PrepareImageSetInput", json::required("documentId", &PrepareImageSetInput::document_id),
      json::defaulted("retryUnreadable", &PrepareImageSetInput::retry_unreadable));
}

// `stage_image_collection_file`: a whole image file.
struct StageImageFileInput {
  std::string operation_id;
  std::string display_name;
  std::string data_base64;
  friend bool operator==(const StageImageFileInput&, const StageImageFileInput&) = default;
};
constexpr auto describe_json(json::For<StageImageFileInput>) {
  return json::record<StageImageFileInput>("StageImageFileInput",
                                           json::required("operationId", &StageImageFileInput::operation_id),
                                           json::required("displayName", &StageImageFileInput::display_name),
                                           json::required("dataBase64", &StageImageFileInput::data_base64));
}

// `stage_image_collection_file_chunk`: one chunk of an image file; every chunk of one file
// carries the same operation identity.
struct StageImageFileChunkInput {
  std::string operation_id;
  std::string display_name;
  std::int64_t total_bytes = 0;
  std::int64_t offset = 0;
  std::string data_base64;
  bool final_chunk = false;
  friend bool operator==(const StageImageFileChunkInput&, const StageImageFileChunkInput&) = default;
};
constexpr auto describe_json(json::For<StageImageFileChunkInput>) {
  using R = StageImageFileChunkInput;
  return json::record<R>("StageImageFileChunkInput", json::required("operationId", &R::operation_id),
                         json::required("displayName", &R::display_name),
                         json::required("totalBytes", &R::total_bytes), json::required("offset", &R::offset),
                         json::required("dataBase64", &R::data_base64), json::required("finalChunk", &R::final_chunk));
}

}  // namespace tamrel
