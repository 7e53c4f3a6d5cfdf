// Stream transport: cutting a stream into lines under its byte bound, the done mark, the tool
// calls in index order, the two failures a stream ends with, and the races of a streamed
// transfer against cancellation and its timer (against the loopback server).
#include <gtest/gtest.h>

#include <thread>

#include "ai/gateway/client.h"
#include "ai/gateway/response.h"
#include "provider_server.h"

namespace tamrel {
namespace {

class StreamTransport : public testing::ProviderServer {};

// A line parser that records every line and reports an outcome for "data: stop".
struct RecordingParser {
  std::vector<std::string>* lines;
  std::optional<std::string> operator()(SseStreamState& state, std::string_view line) const {
    lines->emplace_back(line);
    if (line == "data: [DONE]") state.done = true;
    if (line == "data: stop") return std::string("stopped");
    return std::nullopt;
  }
};

TEST_F(StreamTransport, LinesAcrossChunksAndTheirEndings) {
  std::vector<std::string> lines;
  SseStreamState state;
  auto fed = feed_stream_bytes_bounded(state, "data: one\r\ndata: tw", RecordingParser{&lines});
  ASSERT_TRUE(fed.has_value());
  EXPECT_FALSE(fed->has_value());
  EXPECT_EQ(lines, std::vector<std::string>{"data: one"});
  EXPECT_EQ(state.line_buffer.pending(), 8U);
  fed = feed_stream_bytes_bounded(state, "o\n\nx\ry\n", RecordingParser{&lines});
  EXPECT_EQ(lines, (std::vector<std::string>{"data: one", "data: two", "", "x\ry"}));
  EXPECT_EQ(state.line_buffer.pending(), 0U);

  // An outcome is returned at once; the lines after it stay buffered.
  lines.clear();
  fed = feed_stream_bytes_bounded(state, "data: stop\ndata: later\n", RecordingParser{&lines});
  ASSERT_TRUE(fed.has_value());
  EXPECT_EQ(**fed, "stopped");
  EXPECT_EQ(lines, std::vector<std::string>{"data: stop"});

  // After the done mark nothing else in the chunk is parsed.
  SseStreamState done_state;
  lines.clear();
  fed = feed_stream_bytes_bounded(done_state, "data: a\ndata: [DONE]\ndata: never\n", RecordingParser{&lines});
  EXPECT_FALSE(fed->has_value());
  EXPECT_EQ(lines, (std::vector<std::string>{"data: a", "data: [DONE]"}));
  EXPECT_TRUE(done_state.done);
}

TEST_F(StreamTransport, TheByteBoundIsTestedBeforeTheCopy) {
  std::vector<std::string> lines;
  SseStreamState state;
  state.max_stream_bytes = 100;
  EXPECT_TRUE(feed_stream_bytes_bounded(state, std::string(60, 'a'), RecordingParser{&lines}).has_value());
  EXPECT_TRUE(feed_stream_bytes_bounded(state, std::string(40, 'b'), RecordingParser{&lines}).has_value());
  const auto refused = feed_stream_bytes_bounded(state, "c", RecordingParser{&lines});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), new_ai_error("ai_response_too_large",
                                          "The AI provider returned a streaming response larger than tamrel accepts.", false));
  EXPECT_EQ(state.line_buffer.pending(), 100U);
  state.received_bytes = UINT64_MAX - 1;
  state.max_stream_bytes = UINT64_MAX;
  EXPECT_TRUE(feed_stream_bytes_bounded(state, "xyz", RecordingParser{&lines}).has_value());
  EXPECT_EQ(state.received_bytes, UINT64_MAX);
}

TEST_F(StreamTransport, ToolCallsAndEndingFailures) {
  SseStreamState state;
  state.tool_calls[2] = StreamedToolCall{"c", "{}", std::nullopt};
  state.tool_calls[0] = StreamedToolCall{"a", "{}", "id-0"};
  state.tool_calls[1] = StreamedToolCall{"b", "{}", std::nullopt};
  const auto calls = collect_streamed_tool_calls(state);
  ASSERT_EQ(calls.size(), 3U);
  EXPECT_EQ(calls[0].name, "a");
  EXPECT_EQ(calls[1].name, "b");
  EXPECT_EQ(calls[2].name, "c");
  EXPECT_TRUE(collect_streamed_tool_calls(SseStreamState{}).empty());

  for (const auto& [ms, text] : std::vector<std::pair<std::int64_t, std::string>>{
           {0, "0.0"}, {1, "0.0"}, {1500, "1.5"}, {180'000, "180.0"}, {-7, "0.0"}}) {
    const SafeAiError error = stream_inactivity_error(ms);
    EXPECT_EQ(error.code, "ai_stream_inactive");
    EXPECT_TRUE(error.retryable);
    EXPECT_EQ(error.message, "The AI provider sent no response data for " + text +
                                 " seconds. tamrel canceled this inactive connection; active generation is never stopped "
                                 "by a total wall-clock deadline.");
  }
  for (const auto& [reason, code] : std::vector<std::pair<std::string, std::string>>{
           {"length", "ai_document_output_truncated"}, {"stop", "ai_empty_response"}, {"Length", "ai_empty_response"},
           {"", "ai_empty_response"}, {"not provided", "ai_empty_response"}}) {
    const SafeAiError error = stream_finish_without_content_error(reason);
    EXPECT_EQ(error.code, code);
    EXPECT_TRUE(error.retryable);
    EXPECT_EQ(error.message, "The provider ended the streamed document request with finish_reason=" + reason +
                                 ", but returned no final content or structured tool arguments.");
  }
}

HttpTransfer::Options with_scope(const CancellationScope& scope) { return {.scope = scope, .body_limit = {}}; }

TEST_F(StreamTransport, SendChunkAndTimerRaces) {
  script("POST", "/stream", json::Object{{"chunked", true}, {"headers", json::Array{json::Array{"Content-Type", "text/event-stream"}}},
                                        {"chunks", json::Array{json::Object{{"data", "data: 1\n\n"}},
                                                               json::Object{{"data", "data: 2\n\n"}, {"delayMs", 600}},
                                                               json::Object{{"data", "data: [DONE]\n\n"}, {"delayMs", 50}}}}});
  const auto client = plain_client();
  const HttpRequest request = build_provider_stream_request(url("/stream"), {}, json::Value(json::Object{{"model", "m"}}));
  const CancellationScope scope;
  HttpTransfer transfer(*client, request, with_scope(scope));
  ASSERT_EQ(race_send_with_cancel_and_timeout(transfer, std::chrono::milliseconds(5000)), RaceOutcome::completed);
  ASSERT_TRUE(transfer.has_head());
  EXPECT_EQ(transfer.head().status, 200);
  std::string chunk;
  ASSERT_EQ(race_chunk_with_cancel_and_timeout(transfer, std::chrono::milliseconds(5000), chunk), RaceOutcome::completed);
  EXPECT_EQ(chunk, "data: 1\n\n");
  // The next piece waits 600 ms: a 100 ms inactivity timer wins, and the transfer stays usable.
  EXPECT_EQ(race_chunk_with_cancel_and_timeout(transfer, std::chrono::milliseconds(100), chunk), RaceOutcome::timed_out);
  std::string rest;
  while (race_chunk_with_cancel(transfer, chunk) == RaceOutcome::completed && !chunk.empty()) rest += chunk;
  EXPECT_EQ(rest, "data: 2\n\ndata: [DONE]\n\n");
  EXPECT_TRUE(transfer.finished());
  EXPECT_FALSE(transfer.failure().has_value());
}

TEST_F(StreamTransport, ACancelWinsAgainstAStalledHeadAndChunk) {
  script("POST", "/held", json::Object{{"delayMs", 5000}, {"body", "data: x\n\n"}});
  script("POST", "/slow", json::Object{{"chunked", true},
                                      {"chunks", json::Array{json::Object{{"data", "data: 1\n\n"}},
                                                             json::Object{{"data", "data: 2\n\n"}, {"delayMs", 5000}}}}});
  const auto client = plain_client();
  for (const std::string path : {"/held", "/slow"}) {
    const CancellationScope scope;
    HttpTransfer transfer(*client, build_provider_stream_request(url(path), {}, json::Value(json::Object{})), with_scope(scope));
    std::thread canceller([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      scope.cancel();
    });
    const auto started = std::chrono::steady_clock::now();
    RaceOutcome outcome = race_send_with_cancel_and_timeout(transfer, std::chrono::milliseconds(10'000));
    std::string chunk;
    while (outcome == RaceOutcome::completed && transfer.has_head()) {
      outcome = race_chunk_with_cancel(transfer, chunk);
      if (chunk.empty()) break;
    }
    canceller.join();
    EXPECT_EQ(outcome, RaceOutcome::cancelled) << path;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1500)) << path;
  }
}

TEST_F(StreamTransport, AnUnreadStreamIsPausedNotBuffered) {
  // 4 MiB arrive quickly; while nothing is read, at most about 1 MiB is held.
  json::Array pieces;
  for (int i = 0; i < 64; ++i) pieces.push_back(json::Object{{"data", std::string(64 * 1024, 'a' + (i % 26))}});
  script("POST", "/flood", json::Object{{"chunked", true}, {"chunks", std::move(pieces)}});
  const auto client = plain_client();
  const CancellationScope scope;
  HttpTransfer transfer(*client, build_provider_stream_request(url("/flood"), {}, json::Value(json::Object{})), with_scope(scope));
  ASSERT_EQ(race_send_with_cancel_and_timeout(transfer, std::chrono::milliseconds(5000)), RaceOutcome::completed);
  std::string chunk;
  std::size_t total = 0;
  std::size_t most_queued = 0;
  while (race_chunk_with_cancel(transfer, chunk) == RaceOutcome::completed && !chunk.empty()) {
    total += chunk.size();
    most_queued = std::max(most_queued, transfer.queued_bytes());
    if (total == chunk.size()) std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  EXPECT_LE(most_queued, std::size_t{1024 * 1024 + 64 * 1024});
  EXPECT_EQ(total, 64U * 64 * 1024);
  EXPECT_FALSE(transfer.failure().has_value());
}

}  // namespace
}  // namespace tamrel
