// Input records of the occlusion image commands: turning a staged image file into the image of
// an image draft, and previewing an occlusion definition. The definition stays JSON text, read
// by the operation rather than by the decoder. Plain values; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/json/codec.h"

namespace tamrel {

// `prepare_occlusion_image`.
struct ImportImageInput {
  std::string staged_file_id;
  std::string draft_id;
  friend bool operator==(const ImportImageInput&, const ImportImageInput&) = default;
};
constexpr auto describe_json(json::For<ImportImageInput>) {
  return json::record<ImportImageInput>("ImportImageInput",
                                        json::required("stagedFileId", &ImportImageInput::staged_file_id),
                                        json::required("draftId", &ImportImageInput::draft_id));
}

// `preview_occlusion_image`.
struct PreviewOcclusionInput {
  json::JsonText definition_json;
  std::string presentation_key;
  std::optional<std::string> asset_draft_id;
  bool revealed = false;
  std::uint32_t maximum_edge = 0;
  friend bool operator==(const PreviewOcclusionInput&, const PreviewOcclusionInput&) = default;
};
constexpr auto describe_json(json::For<PreviewOcclusionInput>) {
  using R = PreviewOcclusionInput;
  return json::record<R>("PreviewOcclusionInput", json::required("definitionJson", &R::definition_json),
                         json::required("presentationKey", &R::presentation_key),
                         json::optional("assetDraftId", &R::asset_draft_id), json::required("revealed", &R::revealed),
                         json::required("maximumEdge", &R::maximum_edge));
}

}  // namespace tamrel
