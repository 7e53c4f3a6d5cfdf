// The cost of writing a large command result the way the command layer does — the record encoded
// member after member into one growing buffer — for a document study guide of 300 sections and
// 300 overlays (about 2 MB of JSON). The peer builds the same document as a nlohmann
// ordered_json value from the same record and calls dump(); members that arrive already encoded
// (a section's content, an overlay's rich document) are given to the peer as ready-made values,
// copied into its document. The last line is the ratio of the median times, ours over the
// peer's.
#include <benchmark/benchmark.h>
#include <fmt/core.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "bench/median_time_reporter.h"
#include "document_study_guides/document_study_guide.h"

namespace {

using namespace tamrel;
using ordered_json = nlohmann::ordered_json;

constexpr int kSections = 300;
constexpr int kOverlays = 300;

std::string sentence(int seed, int words) {
  static const char* kWords[] = {"enzyme",  "substrate", "binds",   "the",      "active", "site", "lowering",
                                 "energy",  "barrier",   "\"rate\"", "\u00e9tat", "of",     "ATP",  "cells"};
  std::string out;
  for (int i = 0; i < words; ++i) {
    if (i > 0) out += ' ';
    out += kWords[(seed * 7 + i * 3) % 14];
  }
  return out;
}

std::string section_content(int seed) {
  std::string out = R"({"body":)";
  json::append_string(out, sentence(seed, 120));
  out += R"(,"callouts":[)";
  for (int i = 0; i < 4; ++i) {
    if (i > 0) out += ',';
    out += R"({"kind":"key_idea","title":)";
    json::append_string(out, sentence(seed + i, 6));
    out += R"(,"body":)";
    json::append_string(out, sentence(seed + i, 40));
    out += '}';
  }
  out += R"(],"retrievalChecks":[{"prompt":)";
  json::append_string(out, sentence(seed, 14));
  out += R"(,"answer":)";
  json::append_string(out, sentence(seed + 1, 30));
  out += "}]}";
  return out;
}

std::string rich_doc_text(int seed) {
  std::string out = R"({"type":"doc","content":[)";
  for (int i = 0; i < 6; ++i) {
    if (i > 0) out += ',';
    out += R"({"type":"paragraph","attrs":{"align":"left","level":)" + std::to_string(i) +
           R"(},"content":[{"type":"text","marks":[{"type":"bold"}],"text":)";
    json::append_string(out, sentence(seed + i, 22));
    out += "}]}";
  }
  return out + "]}";
}

struct Fixture {
  DocumentStudyGuide guide;
  // The peer's ready-made members, built once from the same texts.
  std::vector<ordered_json> contents;
  std::vector<ordered_json> rich_docs;
  std::vector<ordered_json> chapters;
};

const Fixture& fixture() {
  static const Fixture built = [] {
    Fixture f;
    DocumentStudyGuide& g = f.guide;
    g.id = "0123456789abcdef0123456789abcdef";
    g.document_id = "fedcba9876543210fedcba9876543210";
    g.plan_id = "aaaabbbbccccddddeeeeffff00001111";
    g.revision = 7;
    g.schema_version = 3;
    g.prompt_version = 12;
    g.assembly_version = 2;
    g.overview = StudyGuideOverview{sentence(1, 200), {sentence(2, 12), sentence(3, 12)}, {"enzyme", "substrate"}};
    StudyGuideEditorial editorial{"Enzymes and energy", {}};
    for (int i = 0; i < 12; ++i) {
      const std::string chapter = R"({"title":)" + json::write(json::Value(sentence(i, 5))) + R"(,"topicIds":["t)" +
                                  std::to_string(i) + R"("]})";
      editorial.chapters.push_back(EncodedJson{chapter});
      f.chapters.push_back(ordered_json::parse(chapter));
    }
    g.editorial = std::move(editorial);
    g.overview_text = sentence(4, 300);
    for (int i = 0; i < kSections; ++i) {
      StudyGuideSectionRecord s;
      s.topic_id = fmt::format("{:032x}", i);
      if (i % 3 != 0) s.parent_topic_id = fmt::format("{:032x}", i - i % 3);
      s.sort_index = static_cast<std::uint64_t>(i);
      s.title = sentence(i, 6);
      s.topic_summary = sentence(i + 1, 40);
      s.content = EncodedJson{section_content(i)};
      s.content_text = sentence(i + 2, 160);
      s.content_hash = fmt::format("{:064x}", i * 7919);
      s.source_locator.unit_numbers = {i + 1, i + 2};
      s.source_locator.section_label = sentence(i, 3);
      f.contents.push_back(ordered_json::parse(s.content.text));
      g.sections.push_back(std::move(s));
    }
    for (int i = 0; i < kOverlays; ++i) {
      StudyGuideOverlayRecord o;
      o.id = fmt::format("{:032x}", 1000 + i);
      o.document_id = g.document_id;
      if (i % 2 == 0) o.guide_id = g.id;
      o.topic_id = fmt::format("{:032x}", i);
      o.overlay_kind = i % 2 == 0 ? StudyGuideOverlayKind::highlight : StudyGuideOverlayKind::topic_note;
      if (i % 2 == 0) o.base_content_hash = fmt::format("{:064x}", i * 7919);
      const std::string rich = rich_doc_text(i);
      o.rich_doc = *json::parse(rich);
      f.rich_docs.push_back(ordered_json::parse(rich));
      o.plain_text = sentence(i, 60);
      o.state = StudyGuideOverlayState::active;
      o.revision = 3;
      o.created_at = 1700000000000 + i;
      o.updated_at = 1700000100000 + i;
      g.overlays.push_back(std::move(o));
    }
    g.created_at = 1700000000000;
    g.updated_at = 1700000200000;
    g.published_at = 1700000300000;
    return f;
  }();
  return built;
}

ordered_json optional_text(const std::optional<std::string>& value) {
  return value ? ordered_json(*value) : ordered_json(nullptr);
}

std::string dump_with_nlohmann(const Fixture& f) {
  const DocumentStudyGuide& g = f.guide;
  ordered_json doc;
  doc["id"] = g.id;
  doc["documentId"] = g.document_id;
  doc["planId"] = g.plan_id;
  doc["jobId"] = optional_text(g.job_id);
  doc["revision"] = g.revision;
  doc["schemaVersion"] = g.schema_version;
  doc["promptVersion"] = g.prompt_version;
  doc["assemblyVersion"] = g.assembly_version;
  doc["overview"] = {{"summary", g.overview.summary},
                     {"learningObjectives", g.overview.learning_objectives},
                     {"keyConcepts", g.overview.key_concepts}};
  if (g.editorial) doc["editorial"] = {{"title", g.editorial->title}, {"chapters", f.chapters}};
  doc["overviewText"] = g.overview_text;
  ordered_json sections = ordered_json::array();
  for (std::size_t i = 0; i < g.sections.size(); ++i) {
    const StudyGuideSectionRecord& s = g.sections[i];
    const auto& l = s.source_locator;
    ordered_json locator = {{"unitKind", "page"},
                            {"unitNumbers", l.unit_numbers},
                            {"sectionLabel", optional_text(l.section_label)},
                            {"assetIds", l.asset_ids},
                            {"timeRangeMs", nullptr}};
    sections.push_back({{"topicId", s.topic_id},
                        {"parentTopicId", optional_text(s.parent_topic_id)},
                        {"sortIndex", s.sort_index},
                        {"title", s.title},
                        {"topicSummary", s.topic_summary},
                        {"content", f.contents[i]},
                        {"contentText", s.content_text},
                        {"contentHash", s.content_hash},
                        {"sourceLocator", std::move(locator)}});
  }
  doc["sections"] = std::move(sections);
  ordered_json overlays = ordered_json::array();
  for (std::size_t i = 0; i < g.overlays.size(); ++i) {
    const StudyGuideOverlayRecord& o = g.overlays[i];
    overlays.push_back({{"id", o.id},
                        {"documentId", o.document_id},
                        {"guideId", optional_text(o.guide_id)},
                        {"topicId", optional_text(o.topic_id)},
                        {"overlayKind", std::string(json::wire_name(o.overlay_kind))},
                        {"baseContentHash", optional_text(o.base_content_hash)},
                        {"richDoc", f.rich_docs[i]},
                        {"plainText", o.plain_text},
                        {"state", std::string(json::wire_name(o.state))},
                        {"revision", o.revision},
                        {"createdAt", o.created_at},
                        {"updatedAt", o.updated_at}});
  }
  doc["overlays"] = std::move(overlays);
  doc["createdAt"] = g.created_at;
  doc["updatedAt"] = g.updated_at;
  doc["publishedAt"] = g.published_at;
  return doc.dump();
}

void BM_StudyGuideEncode(benchmark::State& state) {
  const Fixture& f = fixture();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = encode_document_study_guide_result(f.guide);
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["jsonBytes"] = static_cast<double>(bytes);
}

void BM_NlohmannOrderedDump(benchmark::State& state) {
  const Fixture& f = fixture();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = dump_with_nlohmann(f);
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

BENCHMARK(BM_NlohmannOrderedDump)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_StudyGuideEncode)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  // Both sides must write the same document, or the ratio means nothing.
  const Fixture& f = fixture();
  if (ordered_json::parse(encode_document_study_guide_result(f.guide)) != ordered_json::parse(dump_with_nlohmann(f))) {
    fmt::print(stderr, "result_encode: the two documents differ\n");
    return 1;
  }
  return tamrel::bench::run_ratio(argc, argv, "result_encode", "BM_StudyGuideEncode", "BM_NlohmannOrderedDump",
                                  "study_guide_encode", "nlohmann ordered_json dump");
}
