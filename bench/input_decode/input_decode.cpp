// The cost of reading command inputs the way the command layer does — the argument text parsed
// into a value, then the input record decoded from it by the command-input rules — for a tutor
// turn with 32 attachments and a notebook change list of 2,000 "put" changes, each an ink
// stroke of 300 points. The peer is nlohmann-json parsing the same texts into its own value,
// with no record decoding at all. The last line is the ratio of the median times, ours over the
// peer's.
#include <benchmark/benchmark.h>
#include <fmt/core.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "bench/median_time_reporter.h"
#include "notebooks/notebook_item_change.h"
#include "tutor/tutor_inputs.h"

namespace {

using namespace tamrel;

std::string tutor_turn_text() {
  std::string text =
      R"({"operationId":"0123456789abcdef0123456789abcdef","conversationId":"fedcba9876543210fedcba9876543210",)"
      R"("expectedRevision":42,"mode":"explain","text":"Why does the derivative of a constant vanish? Walk me through it.",)"
      R"("focus":{"kind":"guide","documentId":"0123456789abcdef0123456789abcdef","guideId":"aaaabbbbccccddddeeeeffff00001111",)"
      R"("topicId":"t-7","contentHash":"9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08"},)"
      R"("profileId":null,"includeConversations":true,"attachments":[)";
  for (int i = 0; i < 32; ++i) {
    if (i > 0) text += ",";
    if (i % 2 == 0) {
      text += fmt::format(R"({{"kind":"image","assetId":"{:032x}","draftId":"{:032x}"}})", i, i + 1000);
    } else {
      text += fmt::format(R"({{"kind":"text","name":"notes-{}.txt","text":"{}"}})", i,
                          std::string(400, static_cast<char>('a' + i % 26)));
    }
  }
  return text + "]}";
}

std::string notebook_changes_text() {
  std::string text = "[";
  for (int change = 0; change < 2000; ++change) {
    if (change > 0) text += ",";
    text += fmt::format(R"({{"op":"put","id":"{:032x}","pageId":"{:032x}","shape":{{"kind":"ink","points":[)", change,
                        change / 40);
    for (int point = 0; point < 300; ++point) {
      if (point > 0) text += ",";
      text += fmt::format("{:.2f},{:.2f},{:.3f}", 100.0 + point * 1.25, 200.0 + (point % 17) * 3.5,
                          0.25 + (point % 7) * 0.1);
    }
    text += R"(],"color":"#1a2b3c","strokeWidth":2.5,"simulatePressure":false}})";
  }
  return text + "]";
}

const std::string& turn_text() {
  static const std::string text = tutor_turn_text();
  return text;
}
const std::string& changes_text() {
  static const std::string text = notebook_changes_text();
  return text;
}

template <class T>
bool parse_and_decode(const std::string& text) {
  auto value = json::parse(text);
  if (!value) return false;
  auto record = json::decode<T>(*value, json::command_input_rules);
  benchmark::DoNotOptimize(record);
  return record.has_value();
}

void BM_InputDecode(benchmark::State& state) {
  bool failed = false;
  for (auto _ : state) {
    failed = !parse_and_decode<TutorTurnInput>(turn_text()) || failed;
    failed = !parse_and_decode<std::vector<NotebookItemChange>>(changes_text()) || failed;
  }
  if (failed) state.SkipWithError("an input did not decode");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(turn_text().size() + changes_text().size()));
}

void BM_NlohmannParse(benchmark::State& state) {
  for (auto _ : state) {
    auto turn = nlohmann::json::parse(turn_text());
    auto changes = nlohmann::json::parse(changes_text());
    benchmark::DoNotOptimize(turn);
    benchmark::DoNotOptimize(changes);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(turn_text().size() + changes_text().size()));
}

BENCHMARK(BM_NlohmannParse)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_InputDecode)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  return tamrel::bench::run_ratio(argc, argv, "input_decode", "BM_InputDecode", "BM_NlohmannParse", "input_decode",
                                  "nlohmann parse");
}
