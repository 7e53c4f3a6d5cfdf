// 2,000 sequential JSON POSTs to a loopback keep-alive server through send_provider_json_request,
// with 1 KiB and with 64 KiB answers, against one reused libcurl easy handle doing the same
// requests (same headers, same time-out) to the same server. Prints "ai_json_roundtrip_1k: N.NNx (raw libcurl easy handle)"
// and the same for 64 KiB (median time per request, ours over the peer's).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <fmt/format.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "ai/gateway/client.h"
#include "bench/median_time_reporter.h"

namespace {

// Answers every request on a connection with a JSON body of the size its path names
// ("/1k" or "/64k"), keeping the connection open.
class KeepAliveServer {
 public:
  KeepAliveServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    ::listen(listener_, 16);
    small_ = body(1024);
    large_ = body(64 * 1024);
    thread_ = std::thread([this] { accept_loop(); });
  }
  ~KeepAliveServer() {
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    thread_.join();
  }
  [[nodiscard]] std::string url(std::string_view path) const { return fmt::format("http://127.0.0.1:{}{}", port_, path); }

 private:
  static std::string body(std::size_t size) {
    std::string text = R"({"data":")";
    text.append(size - text.size() - 2, 'x');
    return text + "\"}";
  }

  void accept_loop() {
    while (!stopping_) {
      const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) return;
      const int one = 1;
      ::setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
      std::thread([this, connection] { serve(connection); }).detach();
    }
  }

  void serve(int connection) {
    std::string pending;
    char buffer[65536];
    while (true) {
      std::size_t end = pending.find("\r\n\r\n");
      while (end == std::string::npos) {
        const ssize_t n = ::recv(connection, buffer, sizeof(buffer), 0);
        if (n <= 0) {
          ::close(connection);
          return;
        }
        pending.append(buffer, static_cast<std::size_t>(n));
        end = pending.find("\r\n\r\n");
      }
      std::size_t body_length = 0;
      const std::size_t header = pending.find("Content-Length: ");
      if (header != std::string::npos && header < end) body_length = std::stoul(pending.substr(header + 16));
      while (pending.size() < end + 4 + body_length) {
        const ssize_t n = ::recv(connection, buffer, sizeof(buffer), 0);
        if (n <= 0) {
          ::close(connection);
          return;
        }
        pending.append(buffer, static_cast<std::size_t>(n));
      }
      const bool large = pending.compare(0, 10, "POST /64k ") == 0;
      pending.erase(0, end + 4 + body_length);
      const std::string& answer_body = large ? large_ : small_;
      const std::string answer = fmt::format(
          "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: {}\r\n\r\n{}", answer_body.size(), answer_body);
      for (std::size_t sent = 0; sent < answer.size();) {
        const ssize_t n = ::send(connection, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
          ::close(connection);
          return;
        }
        sent += static_cast<std::size_t>(n);
      }
    }
  }

  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::string small_;
  std::string large_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

KeepAliveServer& server() {
  static KeepAliveServer s;
  return s;
}

void ours(benchmark::State& state, const char* path) {
  tamrel::ProviderJsonRequest request;
  request.client = tamrel::AiHttpClient::build().value();
  request.method = "POST";
  request.url = server().url(path);
  request.credential = tamrel::ProviderCredential{"sk-bench", tamrel::ProviderAuthStyle::bearer};
  request.body = tamrel::json::Value(tamrel::json::Object{{"model", "m"}});
  request.timeout_ms = 30'000;
  request.response_limit = 1 << 20;
  for (auto _ : state) {
    auto answer = tamrel::send_provider_json_request(request);
    if (!answer) state.SkipWithError("the request failed");
    benchmark::DoNotOptimize(answer);
  }
}

std::size_t append_body(char* data, std::size_t size, std::size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

void raw_curl(benchmark::State& state, const char* path) {
  CURL* handle = curl_easy_init();
  curl_slist* headers = nullptr;
  headers = curl_slist_append(headers, "Accept: application/json");
  headers = curl_slist_append(headers, "Authorization: Bearer sk-bench");
  headers = curl_slist_append(headers, "Content-Type: application/json");
  const std::string url = server().url(path);
  std::string body;
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(handle, CURLOPT_POSTFIELDS, R"({"model":"m"})");
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  // The same request as ours: the same headers and the same per-request time-out.
  curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, 30000L);
  curl_easy_setopt(handle, CURLOPT_USERAGENT, "tamrel/0.1.1");
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &append_body);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
  for (auto _ : state) {
    body.clear();
    if (curl_easy_perform(handle) != CURLE_OK) state.SkipWithError("the request failed");
    benchmark::DoNotOptimize(body.data());
  }
  curl_slist_free_all(headers);
  curl_easy_cleanup(handle);
}

BENCHMARK_CAPTURE(ours, 1k, "/1k")->Iterations(2000)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(raw_curl, 1k, "/1k")->Iterations(2000)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ours, 64k, "/64k")->Iterations(2000)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(raw_curl, 64k, "/64k")->Iterations(2000)->Repetitions(5)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  tamrel::bench::MedianTimeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  int status = 0;
  for (const auto& [size, label] : {std::pair{"1k", "ai_json_roundtrip_1k"}, std::pair{"64k", "ai_json_roundtrip_64k"}}) {
    const double top = reporter.time_of(fmt::format("ours/{}", size));
    const double bottom = reporter.time_of(fmt::format("raw_curl/{}", size));
    if (top <= 0.0 || bottom <= 0.0) {
      fmt::print(stderr, "ai_gateway_roundtrip: both benchmarks must run\n");
      status = 1;
      continue;
    }
    tamrel::bench::print_ratio_line(label, top, bottom, "raw libcurl easy handle");
  }
  return status;
}
