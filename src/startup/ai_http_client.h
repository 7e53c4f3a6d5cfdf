// AiHttpClient: an HTTP client for AI provider traffic over libcurl. Each client keeps its own
// connection pool (a curl share handle that shares connections between the client's requests);
// start-up builds two, one for ordinary requests and one for streamed replies. Both are set up
// alike: redirects are not followed (a 3xx answer goes back to the caller as it came), the
// connection attempt times out after 10 seconds, there is no total time-out (callers set their
// own per request), every request carries the user agent "tamrel/0.1.1", and only http and https
// are spoken.
//
// Header names must be HTTP tokens and values may not hold CR, LF or NUL; a request that breaks
// this is refused before anything is sent. Header values (API keys among them) and bodies are
// never written to any log, and refusals never repeat them.
//
// Any thread may send, several requests at once; a request blocks its thread until the reply has
// been read (or, streaming, until the chunk callback stopped it).
#pragma once

#include <array>
#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tamrel {

inline constexpr std::string_view kAiUserAgent = "tamrel/0.1.1";

struct AiHttpClientSettings {
  bool follow_redirects = false;
  std::chrono::milliseconds connect_timeout{10'000};
  std::string user_agent{kAiUserAgent};
  std::string protocols = "http,https";
};

struct HttpHeader {
  std::string name;
  std::string value;
  friend bool operator==(const HttpHeader&, const HttpHeader&) = default;
};

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  std::vector<HttpHeader> headers;
  std::string body;
};

struct HttpResponse {
  long status = 0;
  std::vector<HttpHeader> headers;  // of the final answer, in the order received
  std::string body;                 // empty for a streamed reply
};

struct HttpTransportError {
  enum class Kind { InvalidRequest, ConnectTimeout, Aborted, Transport };
  Kind kind = Kind::Transport;
  std::string message;  // curl's text, or the refusal; never a header value
};

class AiHttpClient {
 public:
  // A client with the settings above, or curl's text when it cannot be set up.
  static std::expected<std::shared_ptr<AiHttpClient>, std::string> build();

  AiHttpClient(const AiHttpClient&) = delete;
  AiHttpClient& operator=(const AiHttpClient&) = delete;
  ~AiHttpClient();

  std::expected<HttpResponse, HttpTransportError> send(const HttpRequest& request);

  // Hands each piece of the body to `on_chunk` as it arrives; a false answer stops the transfer,
  // which then answers an Aborted error.
  std::expected<HttpResponse, HttpTransportError> send_streaming(
      const HttpRequest& request, const std::function<bool(std::string_view chunk)>& on_chunk);

  [[nodiscard]] const AiHttpClientSettings& settings() const { return settings_; }

 private:
  struct Share;
  explicit AiHttpClient(std::unique_ptr<Share> share);

  std::expected<HttpResponse, HttpTransportError> perform(const HttpRequest& request,
                                                          const std::function<bool(std::string_view)>* on_chunk);

  AiHttpClientSettings settings_;
  std::unique_ptr<Share> share_;
};

}  // namespace tamrel
