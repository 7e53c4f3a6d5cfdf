#include "ai/gateway/http_client.h"

#include <curl/curl.h>
#include <openssl/crypto.h>
#include <string.h>

#include <algorithm>
#include <random>
#include <tuple>

#include "ai/endpoint_policy/endpoint_policy.h"
#include "base/url/url.h"
#include "task_cancellation/document_task_scope.h"

namespace tamrel {
namespace {

constexpr std::size_t kMaxQueuedBodyBytes = 1024 * 1024;
constexpr auto kLongestPoll = std::chrono::milliseconds(1000);
constexpr std::size_t kMaxKeptHeaders = 128;

bool is_token_character(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool is_token(std::string_view text) {
  if (text.empty()) return false;
  return std::all_of(text.begin(), text.end(), is_token_character);
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

HttpTransportError invalid_request(std::string message) {
  return HttpTransportError{HttpTransportError::Kind::InvalidRequest, 0, false, false, std::move(message)};
}

// curl's global set-up, once per process.
CURLcode global_setup() {
  static const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
  return code;
}

std::mutex& observer_mutex() {
  static std::mutex mutex;
  return mutex;
}

std::function<void(const curl_slist*)>& release_observer() {
  static std::function<void(const curl_slist*)> observer;
  return observer;
}

// Overwrites every header line libcurl copied (key lines among them), then frees the list.
void wipe_and_free(curl_slist* list) {
  if (list == nullptr) return;
  for (curl_slist* entry = list; entry != nullptr; entry = entry->next) {
    if (entry->data != nullptr) OPENSSL_cleanse(entry->data, strlen(entry->data));
  }
  {
    std::lock_guard lock(observer_mutex());
    if (release_observer()) release_observer()(list);
  }
  curl_slist_free_all(list);
}

bool coin_flip() {
  thread_local std::minstd_rand bits(std::random_device{}());
  return (bits() & 1U) != 0;
}

bool failed_while_connecting(int code) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool is_valid_header_value(std::string_view value) {
  return std::none_of(value.begin(), value.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && byte != '\t') || byte == 0x7F;
  });
}

void HttpRequest::set_header(std::string name, std::string_view value, bool sensitive) {
  for (RequestHeader& header : headers) {
    if (equal_ignoring_case(header.name, name)) {
      header.value = SecretText(value);
      header.sensitive = sensitive;
      return;
    }
  }
  headers.emplace_back(std::move(name), value, sensitive);
}

bool HttpRequest::has_header(std::string_view name) const {
  return std::any_of(headers.begin(), headers.end(),
                     [&](const RequestHeader& header) { return equal_ignoring_case(header.name, name); });
}

const std::string* ResponseHead::first(std::string_view name) const {
  for (const HttpHeader& header : headers) {
    if (equal_ignoring_case(header.name, name)) return &header.value;
  }
  return nullptr;
}

std::optional<std::uint64_t> ResponseHead::content_length() const {
  const std::string* value = first("Content-Length");
  if (value == nullptr || value->empty() || value->size() > 19) return std::nullopt;
  std::uint64_t length = 0;
  for (const char c : *value) {
    if (c < '0' || c > '9') return std::nullopt;
    length = length * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return length;
}

// The client's connection pool: a share handle whose shared data each take their own lock.
struct AiHttpClient::Share {
  CURLSH* handle = nullptr;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;
  // Finished transfers leave their multi and easy handle here for the next request (setting
  // them up costs more than a loopback exchange); a bounded number is kept.
  std::mutex idle_mutex;
  std::vector<std::pair<CURLM*, CURL*>> idle;
  static constexpr std::size_t kMaxIdle = 16;

  ~Share() {
    for (const auto& [multi, easy] : idle) {
      curl_easy_cleanup(easy);
      curl_multi_cleanup(multi);
    }
    curl_share_cleanup(handle);
  }

  std::pair<CURLM*, CURL*> acquire() {
    {
      std::lock_guard lock(idle_mutex);
      if (!idle.empty()) {
        const auto pair = idle.back();
        idle.pop_back();
        return pair;
      }
    }
    return {curl_multi_init(), curl_easy_init()};
  }

  // Takes back a pair whose easy handle is no longer part of its multi handle.
  void give_back(CURLM* multi, CURL* easy) {
    if (multi != nullptr && easy != nullptr) {
      curl_easy_reset(easy);
      std::lock_guard lock(idle_mutex);
      if (idle.size() < kMaxIdle) {
        idle.emplace_back(multi, easy);
        return;
      }
    }
    if (easy != nullptr) curl_easy_cleanup(easy);
    if (multi != nullptr) curl_multi_cleanup(multi);
  }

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
  return std::shared_ptr<AiHttpClient>(new AiHttpClient(std::move(share), std::nullopt));
}

std::expected<std::shared_ptr<AiHttpClient>, std::string> AiHttpClient::build_with_test_route(AiClientTestRoute route) {
  auto client = build();
  if (!client) return client;
  (*client)->test_route_ = std::move(route);
  return client;
}

AiHttpClient::AiHttpClient(std::unique_ptr<Share> share, std::optional<AiClientTestRoute> route)
    : share_(std::move(share)), test_route_(std::move(route)) {}

AiHttpClient::~AiHttpClient() = default;

void AiHttpClient::set_header_list_release_observer(std::function<void(const curl_slist*)> observer) {
  std::lock_guard lock(observer_mutex());
  release_observer() = std::move(observer);
}

std::expected<HttpResponse, HttpTransportError> AiHttpClient::send(const HttpRequest& request) {
  HttpTransfer transfer(*this, request, {});
  HttpResponse response;
  TransferWait wait = transfer.await_head();
  if (wait == TransferWait::ready && transfer.has_head()) wait = transfer.read_whole_body(response.body);
  if (wait == TransferWait::cancelled) {
    return std::unexpected(HttpTransportError{HttpTransportError::Kind::Transport, 0, transfer.has_head(), true,
                                              "The request was canceled."});
  }
  if (transfer.failure()) return std::unexpected(*transfer.failure());
  response.status = transfer.head().status;
  response.headers = transfer.head().headers;
  return response;
}

std::expected<HttpResponse, HttpTransportError> AiHttpClient::send_streaming(
    const HttpRequest& request, const std::function<bool(std::string_view)>& on_chunk) {
  HttpTransfer transfer(*this, request, {});
  HttpResponse response;
  TransferWait wait = transfer.await_head();
  std::string chunk;
  while (wait == TransferWait::ready && transfer.has_head() && !transfer.failure()) {
    wait = transfer.next_chunk(chunk);
    if (wait != TransferWait::ready || chunk.empty()) break;
    if (!on_chunk(chunk)) {
      transfer.abandon();
      break;
    }
  }
  if (wait == TransferWait::cancelled) {
    return std::unexpected(HttpTransportError{HttpTransportError::Kind::Transport, 0, transfer.has_head(), true,
                                              "The request was canceled."});
  }
  if (transfer.failure()) return std::unexpected(*transfer.failure());
  response.status = transfer.head().status;
  response.headers = transfer.head().headers;
  return response;
}

HttpTransfer::HttpTransfer(AiHttpClient& client, const HttpRequest& request, Options options)
    : body_limit_(std::move(options.body_limit)) {
  // The scope's wake-up is registered before its flag is first tested (in pump), so a cancel
  // between that test and a poll still wakes the poll.
  scope_ = std::move(options.scope);
  if (!scope_) {
    if (auto task = current_document_task_scope()) scope_ = task->cancellation;
  }
  const auto refuse = [&](std::string message) {
    failure_ = invalid_request(std::move(message));
    done_ = true;
  };
  if (const CURLcode code = global_setup(); code != CURLE_OK) {
    refuse(curl_easy_strerror(code));
    return;
  }
  if (request.construction_failed) {
    refuse("The request could not be built.");
    return;
  }
  if (!is_token(request.method)) {
    refuse("The request method is not an HTTP token.");
    return;
  }
  const auto parsed = url::parse(request.url);
  if (!parsed || parsed->scheme_only || !parsed->host) {
    refuse("The request address is not an http or https URL.");
    return;
  }
  for (const RequestHeader& header : request.headers) {
    if (!is_token(header.name)) {
      refuse("A request header name is not an HTTP token.");
      return;
    }
    if (!is_valid_header_value(header.value.reveal())) {
      refuse("The value of request header " + header.name + " holds a character a header value may not hold.");
      return;
    }
  }
  url_text_ = SecretText(parsed->href());

  for (const RequestHeader& header : request.headers) {
    // "Expect:" with nothing after it tells libcurl to send no Expect header at all; any other
    // empty value is sent as an empty header ("Name;").
    SecretText line(header.name);
    if (header.value.empty()) {
      line.append(equal_ignoring_case(header.name, "Expect") ? ":" : ";");
    } else {
      line.append(": ");
      line.append(header.value.reveal());
    }
    // A SecretText keeps the terminating NUL of its buffer.
    curl_slist* appended = curl_slist_append(header_list_, line.reveal().data());
    if (appended == nullptr) {
      refuse("Out of memory.");
      return;
    }
    header_list_ = appended;
  }
  // libcurl would label a body-less POST as a form; a request without a body has no type.
  if (request.body.empty() && !request.has_header("Content-Type")) {
    if (curl_slist* appended = curl_slist_append(header_list_, "Content-Type:")) header_list_ = appended;
  }

  share_ = client.share_.get();
  std::tie(multi_, easy_) = share_->acquire();
  if (multi_ == nullptr || easy_ == nullptr) {
    refuse("curl could not create a transfer.");
    return;
  }
  if (scope_) {
    CURLM* multi = multi_;
    wake_on_cancel_ = scope_->on_cancel([multi] { curl_multi_wakeup(multi); });
  }
  CURL* handle = easy_;
  const AiHttpClientSettings& settings = client.settings_;
  curl_easy_setopt(handle, CURLOPT_SHARE, client.share_->handle);
  curl_easy_setopt(handle, CURLOPT_URL, url_text_.reveal().data());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, settings.protocols.c_str());
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, settings.protocols.c_str());
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, settings.follow_redirects ? 1L : 0L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connect_timeout.count()));
  curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, request.timeout ? static_cast<long>(request.timeout->count()) : 0L);
  curl_easy_setopt(handle, CURLOPT_USERAGENT, settings.user_agent.c_str());
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  // Plain traffic to this machine or the local network must not be carried off by a proxy.
  if (classify_ai_host(*parsed->host) != NetworkScope::cloud) curl_easy_setopt(handle, CURLOPT_NOPROXY, "*");
  if (client.test_route_) {
    for (const std::string& entry : client.test_route_->connect_to) {
      if (curl_slist* appended = curl_slist_append(connect_to_, entry.c_str())) connect_to_ = appended;
    }
    curl_easy_setopt(handle, CURLOPT_CONNECT_TO, connect_to_);
    curl_easy_setopt(handle, CURLOPT_CAINFO, client.test_route_->ca_file.c_str());
  }
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, header_list_);
  curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  if (!request.body.empty() || request.method != "GET") {
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(handle, CURLOPT_COPYPOSTFIELDS, request.body.c_str());
  }
  if (request.method == "GET" && request.body.empty()) curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &HttpTransfer::on_body);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &HttpTransfer::on_header);
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, this);
  if (curl_multi_add_handle(multi_, handle) != CURLM_OK) {
    refuse("curl could not start the transfer.");
    return;
  }
}

HttpTransfer::~HttpTransfer() { release_handles(); }

void HttpTransfer::release_handles() {
  // The wake-up goes first, so no cancel touches the multi handle while it is torn down.
  wake_on_cancel_.reset();
  if (multi_ != nullptr && easy_ != nullptr) curl_multi_remove_handle(multi_, easy_);
  if (share_ != nullptr) {
    share_->give_back(multi_, easy_);
  } else {
    if (easy_ != nullptr) curl_easy_cleanup(easy_);
    if (multi_ != nullptr) curl_multi_cleanup(multi_);
  }
  easy_ = nullptr;
  multi_ = nullptr;
  wipe_and_free(header_list_);
  header_list_ = nullptr;
  curl_slist_free_all(connect_to_);
  connect_to_ = nullptr;
  for (std::string& piece : queue_) wipe_string(piece);
  queue_.clear();
}

void HttpTransfer::abandon() {
  release_handles();
  done_ = true;
}

// Header lines of every answer arrive here; a status line starts a new answer (an interim 1xx
// is followed by the final one), so only the final answer's headers are kept. The empty line
// that ends a final head completes it; its declared length is then held against the limit.
std::size_t HttpTransfer::on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<HttpTransfer*>(user);
  const std::size_t bytes = size * count;
  transfer.any_bytes_ = true;
  std::string_view line(data, bytes);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.starts_with("HTTP/")) {
    transfer.head_.headers.clear();
    transfer.head_complete_ = false;
    const std::size_t space = line.find(' ');
    long status = 0;
    for (std::size_t i = space == std::string_view::npos ? line.size() : space + 1; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
      status = status * 10 + (line[i] - '0');
    }
    transfer.head_.status = status;
    return bytes;
  }
  if (line.empty()) {
    if (transfer.head_.status >= 100 && transfer.head_.status < 200) return bytes;
    transfer.head_complete_ = true;
    if (transfer.body_limit_) transfer.limit_ = transfer.body_limit_(transfer.head_);
    if (const auto declared = transfer.head_.content_length(); declared && *declared > transfer.limit_) {
      transfer.too_large_ = true;
      return 0;
    }
    return bytes;
  }
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return bytes;
  std::string_view value = line.substr(colon + 1);
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  // Headers are kept up to a count; past it only the first of each name is added, which is all
  // the readers look at.
  const std::string_view name = line.substr(0, colon);
  if (transfer.head_.headers.size() >= kMaxKeptHeaders && transfer.head_.first(name) != nullptr) return bytes;
  if (transfer.head_.headers.size() >= 2 * kMaxKeptHeaders) return bytes;
  transfer.head_.headers.push_back(HttpHeader{std::string(name), std::string(value)});
  return bytes;
}

std::size_t HttpTransfer::on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<HttpTransfer*>(user);
  const std::size_t bytes = size * count;
  if (!transfer.collect_ && transfer.queued_bytes_ >= kMaxQueuedBodyBytes) {
    transfer.paused_ = true;
    return CURL_WRITEFUNC_PAUSE;
  }
  const std::uint64_t total =
      transfer.received_ > UINT64_MAX - bytes ? UINT64_MAX : transfer.received_ + static_cast<std::uint64_t>(bytes);
  if (total > transfer.limit_) {
    transfer.too_large_ = true;
    return 0;
  }
  transfer.received_ = total;
  if (transfer.collect_) {
    transfer.collect_into_->append(data, bytes);
  } else {
    transfer.queue_.emplace_back(data, bytes);
    transfer.queued_bytes_ += bytes;
  }
  return bytes;
}

void HttpTransfer::finish(int code) {
  done_ = true;
  if (code == CURLE_OK || too_large_) return;
  curl_off_t connect_time = 0;
  if (easy_ != nullptr) curl_easy_getinfo(easy_, CURLINFO_CONNECT_TIME_T, &connect_time);
  const bool connected = !failed_while_connecting(code) && (connect_time > 0 || any_bytes_);
  failure_ = HttpTransportError{HttpTransportError::Kind::Transport, code, connected, false,
                                curl_easy_strerror(static_cast<CURLcode>(code))};
}

TransferWait HttpTransfer::pump(const std::function<bool()>& ready,
                                std::optional<std::chrono::steady_clock::time_point> deadline) {
  while (true) {
    // When data and a cancel are both there, either may win: one random bit decides, so a
    // stream that never pauses cannot starve its cancel.
    const bool has_data = ready() || done_;
    const bool cancelled = scope_ && scope_->is_cancelled();
    if (has_data && (!cancelled || coin_flip())) return TransferWait::ready;
    if (cancelled) {
      abandon();
      return TransferWait::cancelled;
    }
    const auto now = std::chrono::steady_clock::now();
    if (deadline && now >= *deadline) return TransferWait::timed_out;
    int running = 0;
    curl_multi_perform(multi_, &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
      if (message->msg == CURLMSG_DONE && message->easy_handle == easy_) finish(message->data.result);
    }
    if (ready() || done_) return TransferWait::ready;
    if (scope_ && scope_->is_cancelled()) continue;
    auto wait = kLongestPoll;
    if (deadline) {
      wait = std::min(wait, std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now()) +
                                std::chrono::milliseconds(1));
    }
    if (wait.count() > 0) curl_multi_poll(multi_, nullptr, 0, static_cast<int>(wait.count()), nullptr);
  }
}

TransferWait HttpTransfer::await_head(std::optional<std::chrono::steady_clock::time_point> deadline) {
  return pump([this] { return head_complete_ || too_large_; }, deadline);
}

TransferWait HttpTransfer::next_chunk(std::string& chunk, std::optional<std::chrono::steady_clock::time_point> deadline) {
  chunk.clear();
  const TransferWait wait = pump([this] { return !queue_.empty() || too_large_; }, deadline);
  if (wait != TransferWait::ready || queue_.empty()) return wait;
  chunk = std::move(queue_.front());
  queue_.pop_front();
  queued_bytes_ -= chunk.size();
  if (paused_ && queued_bytes_ < kMaxQueuedBodyBytes && easy_ != nullptr) {
    paused_ = false;
    curl_easy_pause(easy_, CURLPAUSE_CONT);
  }
  return wait;
}

TransferWait HttpTransfer::read_whole_body(std::string& body) {
  // Whatever was queued before comes first; the rest is appended as it arrives.
  for (std::string& piece : queue_) body += piece;
  queue_.clear();
  queued_bytes_ = 0;
  collect_ = true;
  collect_into_ = &body;
  if (const auto declared = head_.content_length(); declared && *declared <= limit_ && *declared <= (64U << 20)) {
    body.reserve(body.size() + *declared);
  }
  if (paused_ && easy_ != nullptr) {
    paused_ = false;
    curl_easy_pause(easy_, CURLPAUSE_CONT);
  }
  const TransferWait wait = pump([this] { return too_large_; }, std::nullopt);
  collect_ = false;
  collect_into_ = nullptr;
  return wait;
}

}  // namespace tamrel
