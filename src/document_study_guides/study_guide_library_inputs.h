// Input records of the study-guide library and reading commands: paging through the library
// (with its sort and subject filter), fetching one document's guide, learning plan or reading
// state, opening a guide section and marking it read, and deleting a guide. The subject filter
// is tagged by `kind` and, unlike the records around it, passes over keys it does not know in
// every variant. Plain values; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "base/json/codec.h"

namespace tamrel {

enum class StudyGuideLibrarySort { recent, oldest, title_asc, title_desc };
constexpr auto describe_json(json::For<StudyGuideLibrarySort>) {
  return json::enumeration<StudyGuideLibrarySort>("StudyGuideLibrarySort",
                                                  {{StudyGuideLibrarySort::recent, "recent"},
                                                   {StudyGuideLibrarySort::oldest, "oldest"},
                                                   {StudyGuideLibrarySort::title_asc, "title_asc"},
                                                   {StudyGuideLibrarySort::title_desc, "title_desc"}});
}

// Which subject's guides to list: every subject's, one subject's, or those filed under none.
struct AllSubjects {
  friend bool operator==(const AllSubjects&, const AllSubjects&) = default;
};
struct OneSubject {
  std::string subject_id;
  friend bool operator==(const OneSubject&, const OneSubject&) = default;
};
constexpr auto describe_json(json::For<OneSubject>) {
  return json::record<OneSubject>("OneSubject", json::required("subjectId", &OneSubject::subject_id));
}
struct NoSubject {
  friend bool operator==(const NoSubject&, const NoSubject&) = default;
};

using StudyGuideSubjectFilter = std::variant<AllSubjects, OneSubject, NoSubject>;
constexpr auto describe_json(json::For<StudyGuideSubjectFilter>) {
  return json::tagged<StudyGuideSubjectFilter>("StudyGuideSubjectFilter", "kind",
                                               json::unit_variant<AllSubjects>("all"),
                                               json::variant<OneSubject>("subject"),
                                               json::unit_variant<NoSubject>("none"))
      .ignoring_unknown_keys();
}

// `list_study_guide_page`: every member has a default, and null is refused for each.
struct ListStudyGuidesInput {
  std::string query;
  StudyGuideLibrarySort sort = StudyGuideLibrarySort::recent;
  std::int64_t offset = 0;
  std::int64_t limit = 40;
  StudyGuideSubjectFilter subject = AllSubjects{};
  friend bool operator==(const ListStudyGuidesInput&, const ListStudyGuidesInput&) = default;
};
constexpr auto describe_json(json::For<ListStudyGuidesInput>) {
  return json::record<ListStudyGuidesInput>(
      "ListStudyGuidesInput", json::defaulted("query", &ListStudyGuidesInput::query),
      json::defaulted("sort", &ListStudyGuidesInput::sort), json::defaulted("offset", &ListStudyGuidesInput::offset),
      json::defaulted("limit", &ListStudyGuidesInput::limit),
      json::defaulted("subject", &ListStudyGuidesInput::subject));
}

// `get_document_study_guide` and `get_document_learning_plan`.
struct GetDocumentStudyGuideInput {
  std::string document_id;
  friend bool operator==(const GetDocumentStudyGuideInput&, const GetDocumentStudyGuideInput&) = default;
};
constexpr auto describe_json(json::For<GetDocumentStudyGuideInput>) {
  return json::record<GetDocumentStudyGuideInput>(
      "GetDocumentStudyGuideInput", json::required("documentId", &GetDocumentStudyGuideInput::document_id));
}

// `get_document_study_guide_reading`.
struct GetDocumentStudyGuideReadingInput {
  std::string document_id;
  friend bool operator==(const GetDocumentStudyGuideReadingInput&, const GetDocumentStudyGuideReadingInput&) = default;
};
constexpr auto describe_json(json::For<GetDocumentStudyGuideReadingInput>) {
  return json::record<GetDocumentStudyGuideReadingInput>(
      "GetDocumentStudyGuideReadingInput",
      json::required("documentId", &GetDocumentStudyGuideReadingInput::document_id));
}

// `open_document_study_guide_section`.
struct OpenDocumentStudyGuideSectionInput {
  std::string document_id;
  std::string guide_id;
  std::string topic_id;
  friend bool operator==(const OpenDocumentStudyGuideSectionInput&,
                         const OpenDocumentStudyGuideSectionInput&) = default;
};
constexpr auto describe_json(json::For<OpenDocumentStudyGuideSectionInput>) {
  using R = OpenDocumentStudyGuideSectionInput;
  return json::record<R>("OpenDocumentStudyGuideSectionInput", json::required("documentId", &R::document_id),
                         json::required("guideId", &R::guide_id), json::required("topicId", &R::topic_id));
}

// `set_document_study_guide_section_read`.
struct SetDocumentStudyGuideSectionReadInput {
  std::string document_id;
  std::string guide_id;
  std::string topic_id;
  bool read = false;
  friend bool operator==(const SetDocumentStudyGuideSectionReadInput&,
                         const SetDocumentStudyGuideSectionReadInput&) = default;
};
constexpr auto describe_json(json::For<SetDocumentStudyGuideSectionReadInput>) {
  using R = SetDocumentStudyGuideSectionReadInput;
  return json::record<R>("SetDocumentStudyGuideSectionReadInput", json::required("documentId", &R::document_id),
                         json::required("guideId", &R::guide_id), json::required("topicId", &R::topic_id),
                         json::required("read", &R::read));
}

// `delete_document_study_guide`.
struct DeleteDocumentStudyGuideInput {
  std::string document_id;
  std::string guide_id;
  std::int64_t expected_revision = 0;
  std::string operation_id;
  friend bool operator==(const DeleteDocumentStudyGuideInput&, const DeleteDocumentStudyGuideInput&) = default;
};
constexpr auto describe_json(json::For<DeleteDocumentStudyGuideInput>) {
  using R = DeleteDocumentStudyGuideInput;
  return json::record<R>("DeleteDocumentStudyGuideInput", json::required("documentId", &R::document_id),
                         json::required("guideId", &R::guide_id),
                         json::required("expectedRevision", &R::expected_revision),
                         json::required("operationId", &R::operation_id));
}

}  // namespace tamrel
