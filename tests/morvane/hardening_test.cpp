// Hostile files against the extraction library: each is read in a child process whose peak
// memory is measured, so a regression shows as a figure rather than as a machine out of memory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "morvane/core/config/adapter_config.h"
#include "morvane/engine/engine.h"
#include "morvane/plugins/builtin_extractors.h"

#include "test_support.h"

namespace morvane {
namespace {

std::string repeated(std::string_view piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out.append(piece);
  return out;
}

std::uint64_t status_kib(std::string_view key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(key)) return std::stoull(line.substr(key.size()));
  }
  return 0;
}

struct ChildOutcome {
  std::string answer;         // what the call answered, as text
  std::uint64_t growth_mib = 0;  // peak resident memory above the child's start
};

// Runs `call` in a forked child and reports its answer and how far its peak resident memory
// rose above what the child started with (the peak is reset first, so the parent's history
// does not count).
ChildOutcome run_in_child(const std::function<std::string()>& call) {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return {"pipe failed", 0};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_ends[0]);
    if (FILE* reset = std::fopen("/proc/self/clear_refs", "w")) {
      std::fputs("5", reset);
      std::fclose(reset);
    }
    const std::uint64_t start = status_kib("VmRSS:");
    std::string answer = call();
    const std::uint64_t peak = status_kib("VmHWM:");
    answer = std::to_string((peak > start ? peak - start : 0) / 1024) + "\n" + answer;
    [[maybe_unused]] const auto written = ::write(pipe_ends[1], answer.data(), answer.size());
    ::_exit(0);
  }
  ::close(pipe_ends[1]);
  std::string text;
  char buffer[4096];
  ssize_t got = 0;
  while ((got = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0) text.append(buffer, got);
  ::close(pipe_ends[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {"child died", 0};
  const auto newline = text.find('\n');
  if (newline == std::string::npos) return {"child answered nothing", 0};
  return {text.substr(newline + 1), std::stoull(text.substr(0, newline))};
}

std::string extract_path_answer(const std::filesystem::path& path,
                                std::optional<std::string_view> mime_type = std::nullopt) {
  if (auto registered = ensure_default_extractors(); !registered) {
    return registered.error().to_string();
  }
  DocumentExtractorInput input;
  input.kind = ExtractorInputKind::Uri;
  input.uri = path.string();
  if (mime_type) input.mime_type = std::string(*mime_type);
  const auto result = engine_extract_input(std::move(input), build_adapter_extraction_config());
  if (!result) return result.error().to_string();
  return "ok";
}

constexpr std::uint64_t kMemoryBoundMib = 200;
constexpr std::string_view kDocTags = "text/vnd.docling.doctags";

TEST(Hardening, DocTagsTablesAreBoundedByTheCellBudget) {
  const testing::TempFolder folder;
  struct Case {
    std::string name;
    std::string content;
    std::string answer;
  };
  const std::vector<Case> cases = {
      // One wide row, then many narrow ones: padding would make 10,001 x 10,000 cells.
      {"wide.doctags",
       "<doctag><otsl>" + repeated("<fcel>x", 10'000) + "<nl>" +
           repeated("<fcel>y<nl>", 10'000) + "</otsl></doctag>",
       "Security violation: Too many table cells: 110000 (max: 100000)"},
      // One large cell merged to the right 5,000 times: within the cell budget, but copying its
      // text for every merge would hold a gigabyte.
      {"merged.doctags",
       "<doctag><otsl><fcel>" + std::string(200'000, 'm') + repeated("<lcel>", 5'000) +
           "<nl></otsl></doctag>",
       "Security violation: Content too large: 105000000 bytes (max: 104857600 bytes)"},
  };
  for (const auto& c : cases) {
    const auto path = folder.write(c.name, c.content);
    const ChildOutcome outcome = run_in_child([&] { return extract_path_answer(path, kDocTags); });
    EXPECT_EQ(outcome.answer, c.answer) << c.name;
    EXPECT_LT(outcome.growth_mib, kMemoryBoundMib) << c.name;
  }

  // A table within both budgets is still read whole, merged cells included.
  const auto small =
      folder.write("small.doctags", "<doctag><otsl><fcel>a<lcel><nl><ucel><fcel>b<nl></otsl></doctag>");
  EXPECT_EQ(run_in_child([&] { return extract_path_answer(small, kDocTags); }).answer, "ok");
}

}  // namespace
}  // namespace morvane
