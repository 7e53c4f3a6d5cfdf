// Throughput of the JSON module on a ~50 MB array of study-card records, against nlohmann-json
// (the usual general-purpose library) and simdjson's DOM parser (the speed limit for reading).
//
//   json_bench [google-benchmark flags]
//
// The text is made in memory from a fixed seed, so every run reads the same bytes; JSON_BENCH_BYTES
// sets its size (default 50 MiB). It holds strings with escapes, \u escapes, surrogate pairs and raw
// non-ASCII text, unsigned 64-bit ids above 2^63, negative 64-bit integers, floats in plain and
// exponent form, booleans, optional members that are absent, null or present, defaulted members
// left out, an enumeration by name, nested records and lists of nested records.
//
// Before timing, the decoded records are encoded and decoded again and must come back equal.
// The last lines are ratios of our time to the peer's for the same work (below 1 means we are
// faster); the targets stand beside the benchmark in bench/CMakeLists.txt.
#include <benchmark/benchmark.h>
#include <fmt/core.h>
#include <nlohmann/json.hpp>
#include <simdjson.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/json.h"
#include "bench/ratio_line.h"

namespace tamrel::json_bench {

namespace json = tamrel::json;

// ---------------------------------------------------------------------------------------
// The records

enum class CardState { New, Learning, Review, Relearning };
constexpr auto describe_json(json::For<CardState>) {
  return json::enumeration<CardState>("CardState", {{CardState::New, "new"},
                                                    {CardState::Learning, "learning"},
                                                    {CardState::Review, "review"},
                                                    {CardState::Relearning, "relearning"}});
}

struct ReviewEntry {
  std::uint64_t reviewed_at_ms = 0;
  std::uint8_t grade = 0;
  double stability = 0;
  double difficulty = 0;
  std::int64_t schedule_shift_seconds = 0;
  bool lapsed = false;
  std::optional<std::uint32_t> duration_ms;
  friend bool operator==(const ReviewEntry&, const ReviewEntry&) = default;
};
constexpr auto describe_json(json::For<ReviewEntry>) {
  return json::record<ReviewEntry>(
      "ReviewEntry", json::required("reviewedAtMs", &ReviewEntry::reviewed_at_ms),
      json::required("grade", &ReviewEntry::grade), json::required("stability", &ReviewEntry::stability),
      json::required("difficulty", &ReviewEntry::difficulty),
      json::defaulted("scheduleShiftSeconds", &ReviewEntry::schedule_shift_seconds),
      json::defaulted("lapsed", &ReviewEntry::lapsed), json::optional("durationMs", &ReviewEntry::duration_ms));
}

struct SourceAnchor {
  std::string document_id;
  std::uint32_t page = 0;
  std::optional<std::string> quote;
  std::vector<std::uint32_t> span;
  friend bool operator==(const SourceAnchor&, const SourceAnchor&) = default;
};
constexpr auto describe_json(json::For<SourceAnchor>) {
  return json::record<SourceAnchor>(
      "SourceAnchor", json::required("documentId", &SourceAnchor::document_id),
      json::required("page", &SourceAnchor::page), json::optional("quote", &SourceAnchor::quote),
      json::defaulted("span", &SourceAnchor::span));
}

struct Card {
  std::uint64_t id = 0;
  std::string deck;
  std::string front;
  std::string back;
  CardState state = CardState::New;
  std::int64_t due_offset_seconds = 0;
  double ease = 0;
  double retrievability = 0;
  bool suspended = false;
  bool flagged = false;
  std::optional<std::string> note;
  std::optional<double> last_interval_days;
  std::vector<std::string> tags;
  SourceAnchor source;
  std::optional<SourceAnchor> second_source;
  std::vector<ReviewEntry> reviews;
  friend bool operator==(const Card&, const Card&) = default;
};
constexpr auto describe_json(json::For<Card>) {
  return json::record<Card>(
      "Card", json::required("id", &Card::id), json::required("deck", &Card::deck),
      json::required("front", &Card::front), json::required("back", &Card::back),
      json::required("state", &Card::state), json::required("dueOffsetSeconds", &Card::due_offset_seconds),
      json::required("ease", &Card::ease), json::required("retrievability", &Card::retrievability),
      json::defaulted("suspended", &Card::suspended), json::defaulted("flagged", &Card::flagged),
      json::optional("note", &Card::note), json::optional("lastIntervalDays", &Card::last_interval_days),
      json::defaulted("tags", &Card::tags), json::required("source", &Card::source),
      json::optional("secondSource", &Card::second_source), json::defaulted("reviews", &Card::reviews));
}

using Cards = std::vector<Card>;

// ---------------------------------------------------------------------------------------
// The text. A small own generator (splitmix64) keeps the bytes the same on every machine,
// which the standard distributions do not promise.

class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  std::uint64_t below(std::uint64_t n) { return next() % n; }
  bool chance(unsigned percent) { return below(100) < percent; }
  double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

 private:
  std::uint64_t state_;
};

// Words as they are written in the text: plain ASCII, raw UTF-8 (2-, 3- and 4-byte forms), and
// escaped forms (\n, \t, \", \\, \/, \u00e9, a surrogate pair for U+1F600).
constexpr std::string_view kWords[] = {
    "cell",      "membrane",   "osmosis",        "gradient",     "enzyme",    "substrate",
    "theorem",   "lemma",      "integral",       "derivative",   "vector",    "matrix",
    "treaty",    "revolution", "dynasty",        "parliament",   "phoneme",   "syntax",
    "café",      "naïve",      "Zellkern",       "Größe",        "élan",      "ångström",
    "Ελληνικά",  "русский",    "日本語",         "中文",         "한국어",    "עברית",
    "😀",        "∑ xᵢ",       "\\n",            "\\t",          "\\\"quoted\\\"", "C:\\\\path",
    "a\\/b",     "caf\\u00e9", "\\u65e5\\u672c", "\\ud83d\\ude00", "x\\r\\n",  "tab\\tstop",
};
constexpr std::string_view kDecks[] = {"Biology", "Calculus", "European History", "Linguistics",
                                       "Organische Chemie", "日本語 N3"};

class TextMaker {
 public:
  explicit TextMaker(std::uint64_t seed) : random_(seed) {}

  std::string make(std::size_t target_bytes) {
    std::string out;
    out.reserve(target_bytes + 4096);
    out.push_back('[');
    bool first = true;
    while (out.size() < target_bytes) {
      if (!first) out.push_back(',');
      first = false;
      card(out);
    }
    out.push_back(']');
    return out;
  }

 private:
  void words(std::string& out, std::size_t count) {
    out.push_back('"');
    for (std::size_t i = 0; i < count; ++i) {
      if (i > 0) out.push_back(' ');
      out.append(kWords[random_.below(std::size(kWords))]);
    }
    out.push_back('"');
  }

  void number_f64(std::string& out) {
    switch (random_.below(4)) {
      case 0:  // a rounded figure such as 2.5 or 0.85
        out += fmt::format("{}", static_cast<double>(random_.below(1000)) / 100.0);
        break;
      case 1:  // a full-precision fraction
        out += fmt::format("{}", random_.unit());
        break;
      case 2:  // very small or very large, exponent form
        out += fmt::format("{:e}", random_.unit() * (random_.chance(50) ? 1e-9 : 1e21));
        break;
      default:
        out += fmt::format("{}", random_.unit() * 1000.0 - 500.0);
    }
  }

  void anchor(std::string& out) {
    out += fmt::format(R"({{"documentId":"doc-{:016x}","page":{})", random_.next(), random_.below(2000));
    switch (random_.below(3)) {
      case 0:
        break;
      case 1:
        out.append(R"(,"quote":null)");
        break;
      default:
        out.append(R"(,"quote":)");
        words(out, 6 + random_.below(20));
    }
    if (random_.chance(70)) {
      out += fmt::format(R"(,"span":[{},{}])", random_.below(100000), random_.below(100000));
    }
    out.push_back('}');
  }

  void review(std::string& out) {
    out += fmt::format(R"({{"reviewedAtMs":{},"grade":{},"stability":)",
                       1'600'000'000'000 + random_.below(200'000'000'000), random_.below(5));
    number_f64(out);
    out.append(R"(,"difficulty":)");
    number_f64(out);
    if (random_.chance(80)) {
      out += fmt::format(R"(,"scheduleShiftSeconds":{})",
                         -static_cast<std::int64_t>(random_.below(1ULL << 40)) + (1LL << 30));
    }
    if (random_.chance(60)) out += fmt::format(R"(,"lapsed":{})", random_.chance(20));
    if (random_.chance(50)) out += fmt::format(R"(,"durationMs":{})", random_.below(120000));
    out.push_back('}');
  }

  void card(std::string& out) {
    // Ids use the whole unsigned range, half of them above 2^63.
    out += fmt::format(R"({{"id":{},"deck":")", random_.next());
    out.append(kDecks[random_.below(std::size(kDecks))]);
    out.append(R"(","front":)");
    words(out, 4 + random_.below(12));
    out.append(R"(,"back":)");
    words(out, 8 + random_.below(40));
    constexpr std::string_view states[] = {"new", "learning", "review", "relearning"};
    out += fmt::format(R"(,"state":"{}","dueOffsetSeconds":{},"ease":)", states[random_.below(4)],
                       static_cast<std::int64_t>(random_.below(1ULL << 50)) - (1LL << 49));
    number_f64(out);
    out.append(R"(,"retrievability":)");
    number_f64(out);
    if (random_.chance(70)) out += fmt::format(R"(,"suspended":{})", random_.chance(10));
    if (random_.chance(70)) out += fmt::format(R"(,"flagged":{})", random_.chance(10));
    if (random_.chance(40)) {
      out.append(R"(,"note":)");
      words(out, 3 + random_.below(15));
    } else if (random_.chance(30)) {
      out.append(R"(,"note":null)");
    }
    if (random_.chance(60)) {
      out.append(R"(,"lastIntervalDays":)");
      number_f64(out);
    }
    if (random_.chance(85)) {
      out.append(R"(,"tags":[)");
      const std::uint64_t count = random_.below(6);
      for (std::uint64_t i = 0; i < count; ++i) {
        if (i > 0) out.push_back(',');
        words(out, 1);
      }
      out.push_back(']');
    }
    out.append(R"(,"source":)");
    anchor(out);
    if (random_.chance(25)) {
      out.append(R"(,"secondSource":)");
      anchor(out);
    } else if (random_.chance(20)) {
      out.append(R"(,"secondSource":null)");
    }
    out.append(R"(,"reviews":[)");
    const std::uint64_t count = random_.below(9);
    for (std::uint64_t i = 0; i < count; ++i) {
      if (i > 0) out.push_back(',');
      review(out);
    }
    out.append("]}");
  }

  Random random_;
};

// ---------------------------------------------------------------------------------------
// Shared inputs, made once before the benchmarks run.

struct Inputs {
  std::string text;
  Cards cards;                  // decoded from text
  nlohmann::json peer_document;  // nlohmann's tree of text
  simdjson::padded_string padded;
};

Inputs& inputs() {
  static Inputs value;
  return value;
}

[[noreturn]] void die(const std::string& message) {
  std::fprintf(stderr, "json_bench: %s\n", message.c_str());
  std::exit(1);
}

void prepare_inputs() {
  std::size_t bytes = std::size_t{50} << 20;
  if (const char* env = std::getenv("JSON_BENCH_BYTES")) bytes = std::strtoull(env, nullptr, 10);
  Inputs& in = inputs();
  in.text = TextMaker(0x7a3d'19c2'5e01'b44fULL).make(bytes);

  auto decoded = json::decode_text<Cards>(in.text);
  if (!decoded) die("the generated text does not decode: " + decoded.error().message());
  in.cards = std::move(*decoded);

  // decode(encode(decode(text))) must equal decode(text).
  const std::string encoded = json::encode(in.cards);
  auto again = json::decode_text<Cards>(encoded);
  if (!again) die("the encoded records do not decode: " + again.error().message());
  if (*again != in.cards) {
    std::size_t i = 0;
    while (i < in.cards.size() && i < again->size() && (*again)[i] == in.cards[i]) ++i;
    die(fmt::format("records changed on the way through encode and decode (first difference at card {})", i));
  }
  auto value = json::parse(in.text);
  if (!value) die("the generated text does not parse: " + value.error().message());

  in.peer_document = nlohmann::json::parse(in.text);
  in.padded = simdjson::padded_string(in.text);

  // Both writers are timed on the same records; their texts differ a little in size (we write
  // defaulted members and "1.0" where the input had them left out or "1").
  std::printf("input: %zu bytes, %zu cards; encoded: %zu bytes (nlohmann dump: %zu bytes); round trip checked\n",
              in.text.size(), in.cards.size(), encoded.size(), in.peer_document.dump().size());
  std::fflush(stdout);
}

// ---------------------------------------------------------------------------------------
// Benchmarks

void BM_ParseDecode(benchmark::State& state) {
  const std::string& text = inputs().text;
  for (auto _ : state) {
    auto cards = json::decode_text<Cards>(text);
    if (!cards) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(cards);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_ParseValue(benchmark::State& state) {
  const std::string& text = inputs().text;
  for (auto _ : state) {
    auto value = json::parse(text);
    if (!value) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_Encode(benchmark::State& state) {
  const Cards& cards = inputs().cards;
  std::size_t size = 0;
  for (auto _ : state) {
    std::string out = json::encode(cards);
    size = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void BM_NlohmannParse(benchmark::State& state) {
  const std::string& text = inputs().text;
  for (auto _ : state) {
    auto document = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(document);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_NlohmannDump(benchmark::State& state) {
  const nlohmann::json& document = inputs().peer_document;
  std::size_t size = 0;
  for (auto _ : state) {
    std::string out = document.dump();
    size = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void BM_SimdjsonDomParse(benchmark::State& state) {
  const simdjson::padded_string& padded = inputs().padded;
  simdjson::dom::parser parser;
  if (parser.allocate(padded.size()) != simdjson::SUCCESS) {
    state.SkipWithError("simdjson could not allocate");
    return;
  }
  for (auto _ : state) {
    simdjson::dom::element document;
    if (parser.parse(padded).get(document) != simdjson::SUCCESS) state.SkipWithError("simdjson parse failed");
    benchmark::DoNotOptimize(document);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * padded.size()));
}

// Registered by hand so that main can prepare the inputs first and name the runs it compares.
void register_benchmarks() {
  auto add = [](const char* name, void (*fn)(benchmark::State&)) {
    benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
  };
  add("parse_decode", BM_ParseDecode);
  add("parse_value", BM_ParseValue);
  add("encode", BM_Encode);
  add("nlohmann_parse", BM_NlohmannParse);
  add("nlohmann_dump", BM_NlohmannDump);
  add("simdjson_dom_parse", BM_SimdjsonDomParse);
}

// The console report as usual, keeping the best time per iteration of each benchmark (over
// repetitions, when they are asked for) in seconds.
class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal, so that a report kept in a file stays plain text.
  RecordingReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      const double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      auto [it, inserted] = best_.emplace(run.run_name.function_name, seconds);
      if (!inserted && seconds < it->second) it->second = seconds;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::optional<double> seconds(const std::string& name) const {
    auto it = best_.find(name);
    if (it == best_.end()) return std::nullopt;
    return it->second;
  }

 private:
  std::map<std::string, double> best_;
};

}  // namespace tamrel::json_bench

int main(int argc, char** argv) {
  using namespace tamrel::json_bench;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  prepare_inputs();
  register_benchmarks();
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  // Our time over the peer's time for the same work.
  struct Ratio {
    const char* ours_label;
    const char* ours;
    const char* peer;
    const char* peer_label;
  };
  const Ratio ratios[] = {
      {"parse+decode", "parse_decode", "nlohmann_parse", "nlohmann parse"},
      {"parse", "parse_value", "nlohmann_parse", "nlohmann parse"},
      {"encode", "encode", "nlohmann_dump", "nlohmann dump"},
      {"parse+decode", "parse_decode", "simdjson_dom_parse", "simdjson dom parse, the limit"},
      {"parse", "parse_value", "simdjson_dom_parse", "simdjson dom parse, the limit"},
  };
  for (const Ratio& r : ratios) {
    const auto ours = reporter.seconds(r.ours);
    const auto peer = reporter.seconds(r.peer);
    if (!ours || !peer) continue;  // filtered out by --benchmark_filter
    tamrel::bench::print_ratio_line(r.ours_label, *ours, *peer, r.peer_label);
  }
  return 0;
}
