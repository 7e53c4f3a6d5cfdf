#include "ipc_wire_contract/wire_contract.h"

#include <array>

namespace tamrel::wire_contract {
namespace {

using T = WireFieldType;

constexpr WireField kCommandError[] = {
    {"code", T::string()},
    {"message", T::string()},
};

constexpr WireField kDeckSummary[] = {
    {"id", T::string()},
    {"name", T::string()},
    {"description", T::string()},
    {"sourceNoteCount", T::number()},
    {"generatedCardCount", T::number()},
    {"studyableDueCount", T::number()},
    {"archivedAt", T::number_or_null()},
    {"createdAt", T::number()},
    {"updatedAt", T::number()},
    {"revision", T::number()},
};

constexpr WireField kAppSettings[] = {
    {"theme", T::custom(R"("light" | "dark" | "console" | "synthwave")")},
    {"uiFont", T::string()},
    {"cardFont", T::string()},
    {"uiScale", T::number()},
    {"cardBaseSize", T::number()},
    {"motionPreference", T::custom(R"("system" | "full" | "reduced" | "none")")},
    {"materialPreference", T::custom(R"("automatic" | "rich" | "simple")")},
    {"decorativeArtwork", T::boolean()},
    {"celebrationsEnabled", T::boolean()},
    {"tutorialsEnabled", T::boolean()},
    {"confirmDeletions", T::boolean()},
    {"practiceShuffle", T::boolean()},
    {"displayQuestionOnAnswer", T::boolean()},
    {"desiredRetention", T::number()},
    {"dailyNewLimit", T::number()},
    {"dailyReviewLimit", T::number()},
    {"newDayStartHour", T::number()},
    {"guidePdfTheme", T::custom(R"("navy" | "sage" | "slate" | "plum")")},
    {"guidePdfIncludeNotes", T::boolean()},
    {"lectureAudioWithNewLessons", T::boolean()},
    {"speechAutoSendSeconds", T::number()},
};

constexpr WireField kCompletedLibraryRestore[] = {
    {"operationId", T::string()},
    {"deckCount", T::number()},
    {"cardCount", T::number()},
    {"documentCount", T::number()},
    {"templateCount", T::number()},
    {"reviewCount", T::number()},
    {"assetCount", T::number()},
    {"restartRequired", T::boolean()},
    {"completed", T::boolean()},
};

constexpr WireField kLibrarySession[] = {
    {"generation", T::number()},
    {"ready", T::boolean()},
    {"restoring", T::boolean()},
    {"recoveryRequired", T::boolean()},
    {"lastRestore", T::custom("NativeCompletedLibraryRestore | null")},
};

constexpr WireField kSubject[] = {
    {"id", T::string()},
    {"name", T::string()},
    {"sortOrder", T::number()},
    {"createdAt", T::number()},
    {"updatedAt", T::number()},
    {"revision", T::number()},
};

constexpr WireField kSubjectDeckPlacement[] = {
    {"deckId", T::string()},
    {"subjectId", T::custom("string | null")},
    {"sortOrder", T::number()},
};

constexpr WireField kSubjectDocumentPlacement[] = {
    {"documentId", T::string()},
    {"subjectId", T::custom("string | null")},
};

constexpr WireField kDocumentStudyRange[] = {
    {"id", T::string()},
    {"documentId", T::string()},
    {"unitKind", T::string()},
    {"startUnit", T::number()},
    {"endUnit", T::number()},
    {"sourceSha256", T::string()},
    {"createdAt", T::number()},
};

constexpr WireField kSubjectLibrary[] = {
    {"libraryRevision", T::number()},
    {"documentFilingRevision", T::number()},
    {"subjects", T::custom("NativeSubject[]")},
    {"decks", T::custom("NativeSubjectDeckPlacement[]")},
    {"documents", T::custom("NativeSubjectDocumentPlacement[]")},
    {"studyRanges", T::custom("NativeDocumentStudyRange[]")},
    {"leftOutDocumentIds", T::custom("string[]")},
    {"checkTheseCount", T::number()},
};

constexpr WireField kSubjectFilingReview[] = {
    {"entityKind", T::custom(R"("subject" | "deck" | "document" | "note")")},
    {"entityId", T::string()},
    {"reason", T::string()},
    {"detail", T::custom("Record<string, unknown>")},
    {"label", T::string()},
};

constexpr WireField kSubjectCover[] = {
    {"documentId", T::string()},
    {"pageNumber", T::number()},
    {"pageWidth", T::number()},
    {"pageHeight", T::number()},
    {"left", T::number()},
    {"top", T::number()},
    {"width", T::number()},
    {"height", T::number()},
};

constexpr WireField kHomeSubjectSummary[] = {
    {"subjectId", T::custom("string | null")},
    {"dueReviews", T::number()},
    {"dueNew", T::number()},
    {"scheduledReviews", T::number()},
    {"scheduledNew", T::number()},
    {"cardCount", T::number()},
    {"deckCount", T::number()},
    {"sourceCount", T::number()},
    {"hasOverviewGuide", T::boolean()},
    {"guideCount", T::number()},
    {"lessonCount", T::number()},
    {"podcastCount", T::number()},
    {"cover", T::custom("NativeSubjectCover | null")},
    {"dueDeckIds", T::custom("string[]")},
};

constexpr WireField kHomeToday[] = {
    {"dueReviews", T::number()},
    {"dueNew", T::number()},
    {"scheduledReviews", T::number()},
    {"scheduledNew", T::number()},
    {"reviewsRemaining", T::number()},
    {"newRemaining", T::number()},
    {"subjectCount", T::number()},
    {"deckIds", T::custom("string[]")},
    {"estimatedMinutes", T::number()},
    {"estimateMsPerCard", T::number()},
    {"estimateReviewCount", T::number()},
};

constexpr WireField kHomeSummary[] = {
    {"studyDate", T::string()},
    {"today", T::custom("NativeHomeToday")},
    {"subjects", T::custom("NativeHomeSubjectSummary[]")},
    {"noSubject", T::custom("NativeHomeSubjectSummary")},
};

constexpr std::array kInterfaces = {
    WireInterface{"NativeCommandError", kCommandError},
    WireInterface{"NativeDeckSummary", kDeckSummary},
    WireInterface{"NativeAppSettings", kAppSettings},
    WireInterface{"NativeCompletedLibraryRestore", kCompletedLibraryRestore},
    WireInterface{"NativeLibrarySession", kLibrarySession},
    WireInterface{"NativeSubject", kSubject},
    WireInterface{"NativeSubjectDeckPlacement", kSubjectDeckPlacement},
    WireInterface{"NativeSubjectDocumentPlacement", kSubjectDocumentPlacement},
    WireInterface{"NativeDocumentStudyRange", kDocumentStudyRange},
    WireInterface{"NativeSubjectLibrary", kSubjectLibrary},
    WireInterface{"NativeSubjectFilingReview", kSubjectFilingReview},
    WireInterface{"NativeSubjectCover", kSubjectCover},
    WireInterface{"NativeHomeSubjectSummary", kHomeSubjectSummary},
    WireInterface{"NativeHomeToday", kHomeToday},
    WireInterface{"NativeHomeSummary", kHomeSummary},
};

// The encoding fixture record is a tagged union, which the interface table cannot express.
constexpr std::string_view kEncodingFixtureAlias =
    "export type NativeWireEncodingFixture =\n"
    "  | { kind: \"ready\"; bytes: number[]; optional: string | null; signed: number; unsigned: number }\n"
    "  | { kind: \"empty\" };\n";

}  // namespace

std::span<const WireInterface> wire_interfaces() { return kInterfaces; }

std::string typescript_declarations() {
  std::string out;
  out.reserve(8192);
  out.append("/* Generated from ").append(kContractSourcePath).append(". Do not edit by hand. */\n\n");
  for (const WireInterface& row : kInterfaces) {
    out.append("export interface ").append(row.name).append(" {\n");
    for (const WireField& field : row.fields) {
      out.append("  ").append(field.name).append(": ").append(field.type.typescript()).append(";\n");
    }
    out.append("}\n\n");
  }
  out.append(kEncodingFixtureAlias);
  return out;
}

}  // namespace tamrel::wire_contract
