#include "startup/ai_http_client.h"

#include <curl/curl.h>

#include <mutex>

namespace tamrel {
namespace {

bool is_token_character(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool is_token(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (!is_token_character(c)) return false;
  }
  return true;
}

bool is_header_value(std::string_view text) { return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos; }

HttpTransportError invalid_request(std::string message) {
  return HttpTransportError{HttpTransportError::Kind::InvalidRequest, std::move(message)};
}

// curl's global set-up, once per process.
CURLcode global_setup() {
  static const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
  return code;
}

struct Transfer {
  HttpResponse response;
  const std::function<bool(std::string_view)>* on_chunk = nullptr;
  bool aborted = false;
};

std::size_t receive_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::size_t bytes = size * count;
  if (transfer.on_chunk != nullptr) {
    if (!(*transfer.on_chunk)(std::string_view(data, bytes))) {
      transfer.aborted = true;
      return 0;
    }
    return bytes;
  }
  transfer.response.body.append(data, bytes);
  return bytes;
}

// Header lines of every answer arrive here; a status line starts a new answer (an interim 1xx
// or a redirect is followed by the final one), so only the last answer's headers are kept.
std::size_t receive_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::size_t bytes = size * count;
  std::string_view line(data, bytes);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.starts_with("HTTP/")) {
    transfer.response.headers.clear();
    return bytes;
  }
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return bytes;
  std::string_view value = line.substr(colon + 1);
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  transfer.response.headers.push_back(HttpHeader{std::string(line.substr(0, colon)), std::string(value)});
  return bytes;
}

struct EasyHandle {
  CURL* handle = curl_easy_init();
  curl_slist* headers = nullptr;
  ~EasyHandle() {
    curl_slist_free_all(headers);
    curl_easy_cleanup(handle);
  }
};

}  // namespace

// The client's connection pool: a share handle whose shared data each take their own lock.
struct AiHttpClient::Share {
  CURLSH* handle = nullptr;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;

  ~Share() { curl_share_cleanup(handle); }

  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
    static_cast<Share*>(user)->locks[static_cast<std::size_t>(data)].lock();
  }
  static void unlock(CURL*, curl_lock_data data, void* user) {
    static_cast<Share*>(user)->locks[static_cast<std::size_t>(data)].unlock();
  }
};

std::expected<std::shared_ptr<AiHttpClient>, std::string> AiHttpClient::build() {
  if (const CURLcode code = global_setup(); code != CURLE_OK) return std::unexpected(curl_easy_strerror(code));
  auto share = std::make_unique<Share>();
  share->handle = curl_share_init();
  if (share->handle == nullptr) return std::unexpected(curl_share_strerror(CURLSHE_NOMEM));
  for (const CURLSHcode code : {curl_share_setopt(share->handle, CURLSHOPT_LOCKFUNC, &Share::lock),
                                curl_share_setopt(share->handle, CURLSHOPT_UNLOCKFUNC, &Share::unlock),
                                curl_share_setopt(share->handle, CURLSHOPT_USERDATA, share.get()),
                                curl_share_setopt(share->handle, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT),
                                curl_share_setopt(share->handle, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS)}) {
    if (code != CURLSHE_OK) return std::unexpected(curl_share_strerror(code));
  }
  return std::shared_ptr<AiHttpClient>(new AiHttpClient(std::move(share)));
}

AiHttpClient::AiHttpClient(std::unique_ptr<Share> share) : share_(std::move(share)) {}

AiHttpClient::~AiHttpClient() = default;

std::expected<HttpResponse, HttpTransportError> AiHttpClient::send(const HttpRequest& request) {
  return perform(request, nullptr);
}

std::expected<HttpResponse, HttpTransportError> AiHttpClient::send_streaming(
    const HttpRequest& request, const std::function<bool(std::string_view)>& on_chunk) {
  return perform(request, &on_chunk);
}

std::expected<HttpResponse, HttpTransportError> AiHttpClient::perform(
    const HttpRequest& request, const std::function<bool(std::string_view)>* on_chunk) {
  if (!is_token(request.method)) return std::unexpected(invalid_request("The request method is not an HTTP token."));
  if (request.url.find_first_of(std::string_view("\r\n\0 ", 4)) != std::string::npos) {
    return std::unexpected(invalid_request("The request address contains characters an address may not hold."));
  }
  EasyHandle easy;
  if (easy.handle == nullptr) return std::unexpected(HttpTransportError{HttpTransportError::Kind::Transport, "curl could not create a transfer."});
  for (const HttpHeader& header : request.headers) {
    if (!is_token(header.name)) return std::unexpected(invalid_request("A request header name is not an HTTP token."));
    if (!is_header_value(header.value)) {
      return std::unexpected(invalid_request("The value of request header " + header.name + " contains a line break or NUL."));
    }
    const std::string line = header.value.empty() ? header.name + ";" : header.name + ": " + header.value;
    curl_slist* appended = curl_slist_append(easy.headers, line.c_str());
    if (appended == nullptr) return std::unexpected(HttpTransportError{HttpTransportError::Kind::Transport, "Out of memory."});
    easy.headers = appended;
  }

  Transfer transfer;
  transfer.on_chunk = on_chunk;
  CURL* handle = easy.handle;
  curl_easy_setopt(handle, CURLOPT_SHARE, share_->handle);
  curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, settings_.protocols.c_str());
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, settings_.protocols.c_str());
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, settings_.follow_redirects ? 1L : 0L);
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings_.connect_timeout.count()));
  curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, 0L);
  curl_easy_setopt(handle, CURLOPT_USERAGENT, settings_.user_agent.c_str());
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, easy.headers);
  curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  if (!request.body.empty() || request.method != "GET") {
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  }
  if (request.method == "GET" && request.body.empty()) curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &receive_body);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &receive_header);
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer);

  const CURLcode code = curl_easy_perform(handle);
  if (code != CURLE_OK) {
    if (transfer.aborted) return std::unexpected(HttpTransportError{HttpTransportError::Kind::Aborted, "The reply was stopped by its reader."});
    // Without a total time-out, a time-out can only be the connection attempt's.
    const bool connecting = code == CURLE_OPERATION_TIMEDOUT;
    return std::unexpected(HttpTransportError{
        connecting ? HttpTransportError::Kind::ConnectTimeout : HttpTransportError::Kind::Transport, curl_easy_strerror(code)});
  }
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &transfer.response.status);
  return std::move(transfer.response);
}

}  // namespace tamrel
