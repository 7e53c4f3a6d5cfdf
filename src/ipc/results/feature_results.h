// Result records of four features: the report of the sync session that joining a pairing runs
// (with the paired device), one figure of a document's figure scan (with its box, passages and
// reading), one file shared into the application, and one slide of a lecture script (with its
// class question). Written by the result rules: every key in declared order, absent values as
// null, non-finite floats as null — except a class question's `timing`, written only when the
// question comes before the talk. Plain values; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ai/document_intelligence/check_timing.h"
#include "base/command_error.h"
#include "base/json/codec.h"

namespace tamrel {

// A paired device (`peer` of a sync session report).
struct DeviceSyncPeerDto {
  std::string id;
  std::string display_name;
  std::string public_key_base64;
  std::string fingerprint;
  std::string endpoint_hint;
  std::int64_t paired_at = 0;
  std::optional<std::int64_t> last_synced_at;
  std::int64_t revision = 0;
  friend bool operator==(const DeviceSyncPeerDto&, const DeviceSyncPeerDto&) = default;
};
using PairedDeviceDto = DeviceSyncPeerDto;
constexpr auto describe_json(json::For<DeviceSyncPeerDto>) {
  using R = DeviceSyncPeerDto;
  return json::record<R>(
      "DeviceSyncPeerDto", json::required("id", &R::id), json::required("displayName", &R::display_name),
      json::required("publicKeyBase64", &R::public_key_base64), json::required("fingerprint", &R::fingerprint),
      json::required("endpointHint", &R::endpoint_hint), json::required("pairedAt", &R::paired_at),
      json::optional("lastSyncedAt", &R::last_synced_at), json::required("revision", &R::revision));
}

// What a sync session with a paired device did. `join_device_pairing` answers an optional one:
// none is written as null.
struct DeviceSyncSessionReportDto {
  std::string session_id;
  DeviceSyncPeerDto peer;
  std::uint64_t changed_row_count = 0;
  std::uint64_t conflict_count = 0;
  std::uint64_t transferred_credential_count = 0;
  std::optional<std::string> credential_warning;
  std::uint64_t sent_package_bytes = 0;
  std::uint64_t received_package_bytes = 0;
  friend bool operator==(const DeviceSyncSessionReportDto&, const DeviceSyncSessionReportDto&) = default;
};
using DeviceSyncSessionResultDto = DeviceSyncSessionReportDto;
constexpr auto describe_json(json::For<DeviceSyncSessionReportDto>) {
  using R = DeviceSyncSessionReportDto;
  return json::record<R>("DeviceSyncSessionReportDto", json::required("sessionId", &R::session_id),
                         json::required("peer", &R::peer), json::required("changedRowCount", &R::changed_row_count),
                         json::required("conflictCount", &R::conflict_count),
                         json::required("transferredCredentialCount", &R::transferred_credential_count),
                         json::optional("credentialWarning", &R::credential_warning),
                         json::required("sentPackageBytes", &R::sent_package_bytes),
                         json::required("receivedPackageBytes", &R::received_package_bytes));
}

// The answer of `join_device_pairing`: the report, or null when the session yielded none.
using JoinDevicePairingAnswer = std::optional<DeviceSyncSessionReportDto>;

// A box on a page, in page units.
struct FigureRectDto {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
  friend bool operator==(const FigureRectDto&, const FigureRectDto&) = default;
};
constexpr auto describe_json(json::For<FigureRectDto>) {
  using R = FigureRectDto;
  return json::record<R>("FigureRectDto", json::required("left", &R::left), json::required("top", &R::top),
                         json::required("width", &R::width), json::required("height", &R::height));
}

// A passage of the document's text that mentions or neighbours a figure.
struct DocumentFigurePassageDto {
  std::int64_t page_number = 0;
  std::string kind;
  std::optional<std::string> excerpt;
  friend bool operator==(const DocumentFigurePassageDto&, const DocumentFigurePassageDto&) = default;
};
using FigurePassageDto = DocumentFigurePassageDto;
constexpr auto describe_json(json::For<DocumentFigurePassageDto>) {
  using R = DocumentFigurePassageDto;
  return json::record<R>("DocumentFigurePassageDto", json::required("pageNumber", &R::page_number),
                         json::required("kind", &R::kind), json::optional("excerpt", &R::excerpt));
}

// The stored AI reading of a figure, with the model that made it.
struct DocumentFigureReadingDto {
  std::string title;
  std::string shows;
  std::optional<std::string> use_in_text;
  std::vector<std::string> concepts;
  std::vector<std::int64_t> explained_on;
  std::int64_t importance = 0;
  bool worth_studying = false;
  std::string model;
  friend bool operator==(const DocumentFigureReadingDto&, const DocumentFigureReadingDto&) = default;
};
using FigureReadingDto = DocumentFigureReadingDto;
constexpr auto describe_json(json::For<DocumentFigureReadingDto>) {
  using R = DocumentFigureReadingDto;
  return json::record<R>("DocumentFigureReadingDto", json::required("title", &R::title),
                         json::required("shows", &R::shows), json::optional("useInText", &R::use_in_text),
                         json::required("concepts", &R::concepts), json::required("explainedOn", &R::explained_on),
                         json::required("importance", &R::importance),
                         json::required("worthStudying", &R::worth_studying), json::required("model", &R::model));
}

// One figure found on a page (`figures` of the figure scan).
struct DocumentFigureDto {
  std::string figure_id;
  std::int64_t page_number = 0;
  double page_width = 0;
  double page_height = 0;
  std::string kind;
  FigureRectDto bounds;
  std::optional<FigureRectDto> caption_bounds;
  std::optional<std::string> label;
  std::optional<std::string> caption;
  bool hidden = false;
  std::vector<DocumentFigurePassageDto> passages;
  std::optional<DocumentFigureReadingDto> reading;
  friend bool operator==(const DocumentFigureDto&, const DocumentFigureDto&) = default;
};
constexpr auto describe_json(json::For<DocumentFigureDto>) {
  using R = DocumentFigureDto;
  return json::record<R>("DocumentFigureDto", json::required("figureId", &R::figure_id),
                         json::required("pageNumber", &R::page_number), json::required("pageWidth", &R::page_width),
                         json::required("pageHeight", &R::page_height), json::required("kind", &R::kind),
                         json::required("bounds", &R::bounds), json::optional("captionBounds", &R::caption_bounds),
                         json::optional("label", &R::label), json::optional("caption", &R::caption),
                         json::required("hidden", &R::hidden), json::required("passages", &R::passages),
                         json::optional("reading", &R::reading));
}

// One file shared into the application that waits to be taken in.
struct IncomingShareDto {
  std::string token;
  std::string display_name;
  std::optional<std::string> reported_media_type;
  std::uint64_t byte_size = 0;
  friend bool operator==(const IncomingShareDto&, const IncomingShareDto&) = default;
};
constexpr auto describe_json(json::For<IncomingShareDto>) {
  using R = IncomingShareDto;
  return json::record<R>(
      "IncomingShareDto", json::required("token", &R::token), json::required("displayName", &R::display_name),
      json::optional("reportedMediaType", &R::reported_media_type), json::required("byteSize", &R::byte_size));
}

// One answer option of a class question.
struct ClassOption {
  std::string id;
  std::string text;
  std::string reply;
  friend bool operator==(const ClassOption&, const ClassOption&) = default;
};
constexpr auto describe_json(json::For<ClassOption>) {
  return json::record<ClassOption>("ClassOption", json::required("id", &ClassOption::id),
                                   json::required("text", &ClassOption::text),
                                   json::required("reply", &ClassOption::reply));
}

// The question a lecture stops to ask on a slide. A question asked after the talk (the usual
// case) holds no timing and is written without the key; one asked before holds "before".
struct ClassQuestion {
  std::optional<CheckTiming> timing;  // none: after the talk
  std::string prompt;
  std::vector<ClassOption> options;
  std::string correct_option_id;
  friend bool operator==(const ClassQuestion&, const ClassQuestion&) = default;

  [[nodiscard]] bool asked_before_talk() const { return timing == CheckTiming::before; }
};
// A stored "after" reads as no timing, so that writing the question again leaves the key out.
inline Result<std::optional<CheckTiming>> class_question_timing(std::optional<CheckTiming> timing) {
  if (timing == CheckTiming::after) timing.reset();
  return timing;
}
constexpr auto describe_json(json::For<ClassQuestion>) {
  using R = ClassQuestion;
  return json::record<R>("ClassQuestion",
                         json::optional("timing", &R::timing).omit_when_none().normalised_by(&class_question_timing),
                         json::required("prompt", &R::prompt), json::required("options", &R::options),
                         json::required("correctOptionId", &R::correct_option_id));
}

// One slide of a lecture script: the slide it belongs to, the talk over it, and its question.
struct ScriptSlide {
  std::string slide_key;
  std::string talk;
  std::optional<ClassQuestion> question;
  friend bool operator==(const ScriptSlide&, const ScriptSlide&) = default;
};
constexpr auto describe_json(json::For<ScriptSlide>) {
  using R = ScriptSlide;
  return json::record<R>("ScriptSlide", json::required("slideKey", &R::slide_key), json::required("talk", &R::talk),
                         json::optional("question", &R::question));
}

}  // namespace tamrel
