// AiHttpClient: the HTTP client for AI provider traffic over libcurl. Each client keeps its own
// connection pool (a curl share handle that shares connections and DNS answers between the
// client's requests); start-up builds two, one for JSON requests and one for streamed replies.
// Both are set up alike: redirects are not followed (a 3xx answer goes back to the caller as it
// came), the connection attempt times out after 10 seconds, there is no total time-out of the
// client (a request may carry its own), every request carries the user agent "tamrel/0.1.1",
// and only http and https are spoken, with peer and host verification on.
//
// A request's URL is parsed by the application's own URL parser and libcurl is handed that
// parser's serialisation, so the host the endpoint policy judged is the host connected to.
// Requests to this machine or the local network never go through a proxy.
//
// Header names must be HTTP tokens; values may not hold a byte below 0x20 other than tab, nor
// 0x7F. A request that breaks this, or whose construction was marked failed, is refused before
// anything is sent. Header lines are built in wiping buffers and libcurl's copies are wiped
// before they are freed. Header values (API keys among them) and bodies are never written to
// any log, and refusals never repeat them.
//
// Each transfer runs on the calling thread in its own multi handle: the thread polls the
// transfer with the time left (at most one second per poll) and wakes at once when the
// request's cancellation scope fires. A cancel, a body bound or a reader that stops removes the
// transfer (closing its connection); none of these is reported as a transport failure.
//
// Any thread may send, several requests at once.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/secret.h"
#include "task_cancellation/cancellation_scope.h"

struct curl_slist;

namespace tamrel {

inline constexpr std::string_view kAiUserAgent = "tamrel/0.1.1";

struct AiHttpClientSettings {
  bool follow_redirects = false;
  std::chrono::milliseconds connect_timeout{10'000};
  std::string user_agent{kAiUserAgent};
  std::string protocols = "http,https";
};

// A response header as received.
struct HttpHeader {
  std::string name;
  std::string value;
  friend bool operator==(const HttpHeader&, const HttpHeader&) = default;
};

// A request header. Values are held in wiping buffers; `sensitive` marks those that carry a key
// (kept out of any rendering of the request).
struct RequestHeader {
  std::string name;
  SecretText value;
  bool sensitive = false;

  RequestHeader(std::string header_name, std::string_view header_value, bool is_sensitive = false)
      : name(std::move(header_name)), value(header_value), sensitive(is_sensitive) {}
};

// True when `value` may be sent as a header value: no byte below 0x20 other than tab, no 0x7F.
bool is_valid_header_value(std::string_view value);

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  std::vector<RequestHeader> headers;
  std::string body;
  // The whole exchange (connecting, sending, reading the answer); none: no limit.
  std::optional<std::chrono::milliseconds> timeout;
  // Set by request builders when a header could not be built; the send then fails locally.
  bool construction_failed = false;

  // Adds or replaces a header (names compared without regard to case).
  void set_header(std::string name, std::string_view value, bool sensitive = false);
  [[nodiscard]] bool has_header(std::string_view name) const;
};

// Status and headers of the final answer (an interim 1xx answer is not kept).
struct ResponseHead {
  long status = 0;
  std::vector<HttpHeader> headers;  // in the order received

  // The first header of that name (compared without regard to case), or none.
  [[nodiscard]] const std::string* first(std::string_view name) const;
  [[nodiscard]] std::optional<std::uint64_t> content_length() const;
};

struct HttpResponse {
  long status = 0;
  std::vector<HttpHeader> headers;  // of the final answer, in the order received
  std::string body;                 // empty for a streamed reply
};

// Why a transfer failed before or while its answer arrived.
struct HttpTransportError {
  enum class Kind { InvalidRequest, Transport };
  Kind kind = Kind::Transport;
  int curl_code = 0;       // libcurl's result code (0 for a refused request)
  bool connected = false;  // a connection to the server had been made
  bool canceled = false;   // the cancellation scope fired (send() and send_streaming() only)
  std::string message;     // libcurl's text, or the refusal; never a header value or body
};

// A test-only route: connect the official hosts to a loopback server and trust its test CA. Only
// test code builds one; production code has no way to fill it (no environment variable reads it).
struct AiClientTestRoute {
  std::vector<std::string> connect_to;  // "<host>:443:127.0.0.1:<port>"
  std::string ca_file;
};

class HttpTransfer;

class AiHttpClient {
 public:
  // A client with the settings above, or curl's text when it cannot be set up.
  static std::expected<std::shared_ptr<AiHttpClient>, std::string> build();
  // The same client over a test route (tests only).
  static std::expected<std::shared_ptr<AiHttpClient>, std::string> build_with_test_route(AiClientTestRoute route);

  AiHttpClient(const AiHttpClient&) = delete;
  AiHttpClient& operator=(const AiHttpClient&) = delete;
  ~AiHttpClient();

  // Sends and reads the whole answer. A cancel of `scope` (or, when none is given, of the
  // running document task's scope) ends it with a canceled error (`canceled` set).
  std::expected<HttpResponse, HttpTransportError> send(const HttpRequest& request);

  // Hands each piece of the body to `on_chunk` as it arrives; a false answer stops the transfer
  // on purpose (the answer so far is returned, not an error).
  std::expected<HttpResponse, HttpTransportError> send_streaming(
      const HttpRequest& request, const std::function<bool(std::string_view chunk)>& on_chunk);

  [[nodiscard]] const AiHttpClientSettings& settings() const { return settings_; }

  // Tests only: called with each header list just before it is freed (after it was wiped).
  static void set_header_list_release_observer(std::function<void(const curl_slist*)> observer);

 private:
  friend class HttpTransfer;
  struct Share;
  AiHttpClient(std::unique_ptr<Share> share, std::optional<AiClientTestRoute> route);

  AiHttpClientSettings settings_;
  std::unique_ptr<Share> share_;
  std::optional<AiClientTestRoute> test_route_;
};

// How a wait on a transfer ended.
enum class TransferWait { ready, cancelled, timed_out };

// One request in flight on the calling thread; its client must outlive it. Pull model: await_head() until the final
// answer's head has arrived, then next_chunk() for each body piece (or read_whole_body()).
// While more than 1 MiB of body waits unread the transfer is paused, so memory stays bounded.
class HttpTransfer {
 public:
  struct Options {
    // The cancellation scope; none: the running document task's scope, if any.
    std::optional<CancellationScope> scope;
    // The largest body accepted, decided from the head (none: unbounded). A declared
    // Content-Length above it stops the transfer before the first body byte; a running total
    // above it stops it as soon as it is passed.
    std::function<std::uint64_t(const ResponseHead&)> body_limit;
  };

  HttpTransfer(AiHttpClient& client, const HttpRequest& request, Options options);
  HttpTransfer(const HttpTransfer&) = delete;
  HttpTransfer& operator=(const HttpTransfer&) = delete;
  ~HttpTransfer();

  // Waits for the head. `ready` means: the head arrived (head()), or the transfer failed
  // (failure()), or the body bound was passed (too_large()).
  TransferWait await_head(std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt);

  // Waits for the next body piece. `ready` with a piece in `chunk`; or, with `chunk` empty, the
  // end of the body, a failure or the body bound (see finished(), failure(), too_large()).
  TransferWait next_chunk(std::string& chunk,
                          std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt);

  // Reads the rest of the body into `body` (bounded by the options' limit).
  TransferWait read_whole_body(std::string& body);

  [[nodiscard]] bool has_head() const { return head_complete_; }
  [[nodiscard]] const ResponseHead& head() const { return head_; }
  [[nodiscard]] const std::optional<HttpTransportError>& failure() const { return failure_; }
  [[nodiscard]] bool too_large() const { return too_large_; }
  [[nodiscard]] bool finished() const { return done_; }
  // Body bytes received but not yet handed out.
  [[nodiscard]] std::size_t queued_bytes() const { return queued_bytes_; }

  // Stops the transfer now (closing its connection); nothing more is read.
  void abandon();

 private:
  static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user);
  static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user);
  TransferWait pump(const std::function<bool()>& ready, std::optional<std::chrono::steady_clock::time_point> deadline);
  void finish(int code);
  void release_handles();

  AiHttpClient::Share* share_ = nullptr;
  void* multi_ = nullptr;
  void* easy_ = nullptr;
  curl_slist* header_list_ = nullptr;
  curl_slist* connect_to_ = nullptr;
  SecretText url_text_;
  CancellationCallback wake_on_cancel_;
  std::optional<CancellationScope> scope_;
  std::function<std::uint64_t(const ResponseHead&)> body_limit_;
  std::uint64_t limit_ = UINT64_MAX;
  std::uint64_t received_ = 0;

  ResponseHead head_;
  bool head_complete_ = false;
  bool any_bytes_ = false;
  bool too_large_ = false;
  bool done_ = false;
  bool paused_ = false;
  bool collect_ = false;
  std::string* collect_into_ = nullptr;
  std::deque<std::string> queue_;
  std::size_t queued_bytes_ = 0;
  std::optional<HttpTransportError> failure_;
};

}  // namespace tamrel
