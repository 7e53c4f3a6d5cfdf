// The reply size summary on a chat-completion reply of about 8 MB whose content is a JSON object
// with `cards` (20,000 small cards), `overview` (a 1 MB text) and a dozen members the summary
// does not measure. Our side reads the reply file, parses it, builds the summary and writes it;
// the peer is `jq -c '.choices[0].message.content | fromjson | .cards' FILE | wc -c`, which does
// the least jq needs to measure one member. Both run several times in the same run; the last
// line is the ratio of the median times, ours over jq's.
#include <fmt/core.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ai/generation/reply_size_summary.h"
#include "base/json/json.h"
#include "bench/ratio_line.h"

namespace {

using namespace tamrel;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 7;

std::string reply_text() {
  std::string content = R"({"cards":[)";
  for (int i = 0; i < 20000; ++i) {
    if (i > 0) content += ",";
    content += fmt::format(
        R"({{"id":"card-{:05}","front":"What does enzyme {} catalyse in step {}?","back":"It speeds up reaction {} )"
        R"(by lowering its activation energy.","tags":["biology","chapter-{}"],"difficulty":{:.2f},"sourcePage":{}}})",
        i, i % 97, i % 13, i, i % 20, 0.25 + (i % 7) * 0.1, 1 + i % 300);
  }
  content += R"(],"overview":")" + std::string(1u << 20, 'o') + R"(")";
  for (int i = 0; i < 12; ++i) {
    content += fmt::format(R"(,"unrelated{}":{{"notes":"{}","weights":[)", i, std::string(180000, 'n'));
    for (int j = 0; j < 6000; ++j) content += fmt::format("{}{:.3f}", j > 0 ? "," : "", j * 0.001);
    content += "]}";
  }
  content += "}";
  json::Object message{{"role", "assistant"}, {"content", content}};
  json::Object choice{{"index", 0}, {"message", json::Value(std::move(message))}, {"finish_reason", "stop"}};
  json::Object reply{{"id", "chatcmpl-bench"},
                     {"object", "chat.completion"},
                     {"choices", json::Value(json::Array{json::Value(std::move(choice))})},
                     {"usage", json::Value(json::Object{{"prompt_tokens", 1200}, {"completion_tokens", 900000}})}};
  return json::write(json::Value(std::move(reply)));
}

double median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// Reads the file, parses it, summarises it and writes the summary; the summary text.
std::string summarise_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto reply = json::parse(text);
  if (!reply) return {};
  return json::write(ai::build_reply_size_summary(*reply));
}

// Runs `command` in the shell and answers its standard output.
std::string run_peer(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  pclose(pipe);
  return out;
}

}  // namespace

int main() {
  char path_template[] = "/tmp/reply-size-bench-XXXXXX";
  const int fd = mkstemp(path_template);
  if (fd < 0) {
    fmt::print(stderr, "reply_size_bench: cannot create a temporary file\n");
    return 1;
  }
  const std::string path = path_template;
  {
    const std::string text = reply_text();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    fmt::print("reply: {:.1f} MB\n", static_cast<double>(text.size()) / (1 << 20));
  }
  close(fd);

  std::string summary;
  std::vector<double> ours;
  for (int run = 0; run < kRuns; ++run) {
    const auto start = Clock::now();
    summary = summarise_file(path);
    ours.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  const std::string peer_command = "jq -c '.choices[0].message.content | fromjson | .cards' '" + path + "' | wc -c";
  std::string peer_output;
  std::vector<double> peer;
  for (int run = 0; run < kRuns; ++run) {
    const auto start = Clock::now();
    peer_output = run_peer(peer_command);
    peer.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::remove(path.c_str());

  fmt::print("summary: {}\n", summary);
  // jq's line ends with a line feed; both must agree on the size of `cards`.
  fmt::print("jq cards bytes: {}", peer_output);
  auto parsed = json::parse(summary);
  const json::Value* cards = parsed ? parsed->find("cardsBytes") : nullptr;
  if (cards == nullptr || !cards->is_integer() ||
      std::to_string(cards->as_u64() + 1) != std::string(peer_output.substr(0, peer_output.find_first_of(" \n")))) {
    fmt::print(stderr, "reply_size_bench: the summary and jq disagree on the size of cards\n");
    return 1;
  }
  fmt::print("summary median: {:.1f} ms, jq median: {:.1f} ms\n", median(ours), median(peer));
  tamrel::bench::print_ratio_line("reply_size_8mb", median(ours), median(peer), "jq", "ms");
  return 0;
}
