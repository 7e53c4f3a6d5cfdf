// The request payload record of a 2 MiB chat body holding all nine tagged blocks (system text
// with an output schema, user text with knowledge, evidence, window, digest, plan, outline,
// repair draft and targets). Ours builds the record from the body (two compact encodings, two
// SHA-256 digests, the block scan); the peer is `sha256sum` of the same compact text from a file,
// the least work a hash of the body needs. The last line is the ratio of the median times.
#include <fmt/core.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "ai/generation/payload/request_payload_record.h"
#include "base/json/json.h"
#include "bench/ratio_line.h"

namespace {

using namespace tamrel;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 9;
constexpr std::size_t kBodyBytes = 2u << 20;

json::Value chat_body() {
  const std::string system = "You write study material. <tamrel-output-schema>{\"type\":\"object\",\"properties\":"
                             "{\"id\":{\"enum\":[\"0123456789abcdef0123456789abcdef\"]}}}</tamrel-output-schema>";
  std::string user = "<tamrel-knowledge>{\"units\":[1,2,3],\"evidence\":{\"e\":1},\"preparation\":"
                     "{\"evidenceStructures\":[]}}</tamrel-knowledge>";
  const char* tags[] = {"evidence-catalog",      "tamrel-source-window",    "collection-digest", "tamrel-learning-plan",
                        "tamrel-global-outline", "invalid-guide-candidate", "repair-targets"};
  const std::size_t share = kBodyBytes / 8;
  for (const char* tag : tags) user += fmt::format("<{0}>{1}</{0}>", tag, std::string(share, 'w'));
  json::Array messages;
  messages.push_back(json::Value(json::Object{{"role", "system"}, {"content", system}}));
  messages.push_back(json::Value(json::Object{{"role", "user"}, {"content", user}}));
  return json::Value(json::Object{{"model", "bench-model"}, {"max_tokens", 4096}, {"messages", json::Value(std::move(messages))}});
}

double median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main() {
  const json::Value body = chat_body();
  const std::string text = json::write(body);
  char path_template[] = "/tmp/request-payload-bench-XXXXXX";
  const int fd = mkstemp(path_template);
  if (fd < 0) return 1;
  close(fd);
  const std::string path = path_template;
  std::ofstream(path, std::ios::binary) << text;
  fmt::print("body: {:.2f} MiB\n", static_cast<double>(text.size()) / (1 << 20));

  std::vector<double> ours;
  std::string record;
  for (int run = 0; run < kRuns; ++run) {
    const auto start = Clock::now();
    record = json::write(ai::build_request_payload_record(body));
    ours.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  std::vector<double> peer;
  const std::string command = "sha256sum '" + path + "' > /dev/null";
  for (int run = 0; run < kRuns; ++run) {
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0) return 1;
    peer.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  std::remove(path.c_str());
  fmt::print("record bytes: {}\n", record.size());
  bench::print_ratio_line("request_payload_2mib", median(ours), median(peer), "sha256sum");
  return 0;
}
