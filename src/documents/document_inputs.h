// Input records of the document library commands that take a record: deleting, renaming,
// preparing and importing a document, reading an asset of a document's source, publishing a
// prepared export, and resolving a source selection (collections, single documents and
// exclusions, each document optionally narrowed to ranges) into the sources it stands for.
// Identifiers, revisions, titles and ranges are judged by the operations. Plain values; any
// thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json/codec.h"
#include "ipc/records/source_range_input.h"

namespace tamrel {

// `delete_document`.
struct DeleteDocumentInput {
  std::string document_id;
  std::int64_t revision = 0;
  friend bool operator==(const DeleteDocumentInput&, const DeleteDocumentInput&) = default;
};
constexpr auto describe_json(json::For<DeleteDocumentInput>) {
  return json::record<DeleteDocumentInput>("DeleteDocumentInput",
                                           json::required("documentId", &DeleteDocumentInput::document_id),
                                           json::required("revision", &DeleteDocumentInput::revision));
}

// `rename_document`: the title is taken as sent, untrimmed.
struct RenameDocumentInput {
  std::string document_id;
  std::int64_t revision = 0;
  std::string title;
  friend bool operator==(const RenameDocumentInput&, const RenameDocumentInput&) = default;
};
constexpr auto describe_json(json::For<RenameDocumentInput>) {
  return json::record<RenameDocumentInput>(
      "RenameDocumentInput", json::required("documentId", &RenameDocumentInput::document_id),
      json::required("revision", &RenameDocumentInput::revision), json::required("title", &RenameDocumentInput::title));
}

// `start_document_preparation`.
struct PrepareDocumentInput {
  std::string document_id;
  friend bool operator==(const PrepareDocumentInput&, const PrepareDocumentInput&) = default;
};
constexpr auto describe_json(json::For<PrepareDocumentInput>) {
  return json::record<PrepareDocumentInput>("PrepareDocumentInput",
                                            json::required("documentId", &PrepareDocumentInput::document_id));
}

// `import_document`: a file the front end staged beforehand.
struct ImportDocumentInput {
  std::string staged_file_id;
  std::optional<bool> use_images;
  friend bool operator==(const ImportDocumentInput&, const ImportDocumentInput&) = default;
};
constexpr auto describe_json(json::For<ImportDocumentInput>) {
  return json::record<ImportDocumentInput>("ImportDocumentInput",
                                           json::required("stagedFileId", &ImportDocumentInput::staged_file_id),
                                           json::optional("useImages", &ImportDocumentInput::use_images));
}

// `read_document_source_asset`.
struct ReadDocumentSourceAssetInput {
  std::string document_id;
  std::string asset_id;
  friend bool operator==(const ReadDocumentSourceAssetInput&, const ReadDocumentSourceAssetInput&) = default;
};
constexpr auto describe_json(json::For<ReadDocumentSourceAssetInput>) {
  return json::record<ReadDocumentSourceAssetInput>(
      "ReadDocumentSourceAssetInput", json::required("documentId", &ReadDocumentSourceAssetInput::document_id),
      json::required("assetId", &ReadDocumentSourceAssetInput::asset_id));
}

// `stream_publish_prepared_export` and `share_prepared_export`: the prepared export to hand out.
struct PublishPreparedExportInput {
  std::string prepared_export_id;
  friend bool operator==(const PublishPreparedExportInput&, const PublishPreparedExportInput&) = default;
};
constexpr auto describe_json(json::For<PublishPreparedExportInput>) {
  return json::record<PublishPreparedExportInput>(
      "PublishPreparedExportInput",
      json::required("preparedExportId", &PublishPreparedExportInput::prepared_export_id));
}

// One document of a source selection, whole (no ranges) or narrowed to ranges.
struct SelectedDocumentInput {
  std::string document_id;
  std::vector<SourceRangeInput> ranges;
  friend bool operator==(const SelectedDocumentInput&, const SelectedDocumentInput&) = default;
};
constexpr auto describe_json(json::For<SelectedDocumentInput>) {
  return json::record<SelectedDocumentInput>("SelectedDocumentInput",
                                             json::required("documentId", &SelectedDocumentInput::document_id),
                                             json::defaulted("ranges", &SelectedDocumentInput::ranges));
}

// `resolve_document_source_selection`. The empty object selects nothing.
struct SourceSelectionInput {
  std::vector<std::string> collection_ids;
  std::vector<SelectedDocumentInput> documents;
  std::vector<SelectedDocumentInput> exclusions;
  friend bool operator==(const SourceSelectionInput&, const SourceSelectionInput&) = default;
};
constexpr auto describe_json(json::For<SourceSelectionInput>) {
  return json::record<SourceSelectionInput>("SourceSelectionInput",
                                            json::defaulted("collectionIds", &SourceSelectionInput::collection_ids),
                                            json::defaulted("documents", &SourceSelectionInput::documents),
                                            json::defaulted("exclusions", &SourceSelectionInput::exclusions));
}

}  // namespace tamrel
