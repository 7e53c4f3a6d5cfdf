#include "provider_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "ai/endpoint_policy/official_endpoints.h"
#include "base/base64.h"
#include "base/json/text_reader.h"
#include "base/json/writer.h"

extern char** environ;

namespace tamrel::testing {
namespace {

struct Process {
  pid_t pid = -1;
  int stdin_fd = -1;
  std::uint16_t port = 0;
  std::uint16_t tls_port = 0;
  std::filesystem::path folder;
};

Process& process() {
  static Process p;
  return p;
}

void run_or_throw(const std::string& command) {
  if (std::system(command.c_str()) != 0) throw std::runtime_error("test certificate step failed: " + command);
}

// A test CA and a server certificate for the official hosts and 127.0.0.1, in `folder`.
void make_certificates(const std::filesystem::path& folder) {
  const std::string f = folder.string();
  const std::string quiet = " >/dev/null 2>&1";
  run_or_throw("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout '" + f +
               "/ca.key' -out '" + f + "/ca.pem' -days 2 -subj /CN=tamrel-test-ca" + quiet);
  run_or_throw("openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout '" + f +
               "/server.key' -out '" + f + "/server.csr' -subj /CN=127.0.0.1" + quiet);
  std::FILE* ext = std::fopen((folder / "server.ext").c_str(), "w");
  if (ext == nullptr) throw std::runtime_error("cannot write the certificate extensions");
  std::fprintf(ext, "basicConstraints=CA:FALSE\nsubjectAltName=DNS:%s,DNS:%s,DNS:%s,DNS:%s,IP:127.0.0.1\n",
               std::string(ai_endpoints::kDeepSeekApiHost).c_str(), std::string(ai_endpoints::kOpenRouterApiHost).c_str(),
               std::string(ai_endpoints::kClaudeApiHost).c_str(), std::string(ai_endpoints::kOpenRouterWebHost).c_str());
  std::fclose(ext);
  run_or_throw("openssl x509 -req -in '" + f + "/server.csr' -CA '" + f + "/ca.pem' -CAkey '" + f +
               "/ca.key' -CAcreateserial -out '" + f + "/server.pem' -days 2 -extfile '" + f + "/server.ext'" + quiet);
}

std::string read_line(int fd) {
  std::string line;
  char c = 0;
  while (::read(fd, &c, 1) == 1 && c != '\n') line += c;
  return line;
}

}  // namespace

const std::string* RecordedRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (key.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < key.size(); ++i) same = same && std::tolower(key[i]) == std::tolower(name[i]);
    if (same) return &value;
  }
  return nullptr;
}

void ProviderServer::SetUpTestSuite() {
  Process& p = process();
  if (p.pid > 0) return;
  std::string pattern = (std::filesystem::temp_directory_path() / "tamrel-provider.XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  p.folder = pattern;
  make_certificates(p.folder);

  int in_pipe[2];
  int out_pipe[2];
  if (::pipe2(in_pipe, O_CLOEXEC) != 0 || ::pipe2(out_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  const std::string script = TAMREL_PROVIDER_SERVER_SCRIPT;
  const std::string cert = (p.folder / "server.pem").string();
  const std::string key = (p.folder / "server.key").string();
  std::vector<std::string> args = {"/usr/bin/python3", script, "--lifetime", "900", "--tls-cert", cert, "--tls-key", key};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  if (posix_spawn(&p.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) throw std::runtime_error("spawn failed");
  posix_spawn_file_actions_destroy(&actions);
  ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  p.stdin_fd = in_pipe[1];
  const std::string line = read_line(out_pipe[0]);
  ::close(out_pipe[0]);
  const auto ports = json::parse(line);
  if (!ports || !ports->is_object()) throw std::runtime_error("the provider server did not start");
  p.port = static_cast<std::uint16_t>(ports->find("port")->as_u64());
  p.tls_port = static_cast<std::uint16_t>(ports->find("tlsPort")->as_u64());
}

void ProviderServer::TearDownTestSuite() {
  Process& p = process();
  if (p.pid <= 0) return;
  ::close(p.stdin_fd);  // the server exits when its input closes
  int status = 0;
  ::waitpid(p.pid, &status, 0);
  std::error_code ignored;
  std::filesystem::remove_all(p.folder, ignored);
  p = Process{};
}

void ProviderServer::SetUp() { control("POST", "/__mock/reset"); }

std::uint16_t ProviderServer::port() { return process().port; }
std::uint16_t ProviderServer::tls_port() { return process().tls_port; }

std::string ProviderServer::url(std::string_view path) {
  return "http://127.0.0.1:" + std::to_string(port()) + std::string(path);
}

std::string ProviderServer::control(std::string_view method, std::string_view path, std::string_view body) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port());
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    ::close(fd);
    ADD_FAILURE() << "cannot reach the provider server";
    return {};
  }
  std::string request = std::string(method) + " " + std::string(path) + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
                        "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
  for (std::size_t sent = 0; sent < request.size();) {
    const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  std::string answer;
  char buffer[8192];
  ssize_t n = 0;
  while ((n = ::recv(fd, buffer, sizeof(buffer), 0)) > 0) answer.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  const std::size_t end = answer.find("\r\n\r\n");
  return end == std::string::npos ? std::string() : answer.substr(end + 4);
}

void ProviderServer::script(std::string_view method, std::string_view path, json::Array answers) {
  const json::Value entry(json::Object{{"method", method}, {"path", path}, {"responses", std::move(answers)}});
  control("POST", "/__mock/script", json::write(entry));
}

void ProviderServer::script(std::string_view method, std::string_view path, json::Object answer) {
  script(method, path, json::Array{json::Value(std::move(answer))});
}

std::vector<RecordedRequest> ProviderServer::requests() {
  const auto list = json::parse(control("GET", "/__mock/requests"));
  std::vector<RecordedRequest> out;
  if (!list || !list->is_array()) {
    ADD_FAILURE() << "the provider server's recordings did not read";
    return out;
  }
  for (const json::Value& entry : list->as_array()) {
    RecordedRequest request;
    request.method = entry.find("method")->as_string();
    request.path = entry.find("path")->as_string();
    if (const json::Value* query = entry.find("query"); query != nullptr && query->is_string()) request.query = query->as_string();
    for (const json::Value& header : entry.find("headers")->as_array()) {
      request.headers.emplace_back(header.as_array()[0].as_string(),
                                   base64::decode(header.as_array()[1].as_string()).value_or(""));
    }
    request.body = base64::decode(entry.find("body")->as_string()).value_or("");
    out.push_back(std::move(request));
  }
  return out;
}

json::Value ProviderServer::inflight() {
  auto parsed = json::parse(control("GET", "/__mock/inflight"));
  if (!parsed) return json::Value();
  return std::move(*parsed);
}

void ProviderServer::release(std::string_view barrier) {
  control("POST", "/__mock/release", json::write(json::Value(json::Object{{"barrier", barrier}})));
}

AiClientTestRoute ProviderServer::tls_route() {
  AiClientTestRoute route;
  const std::string target = ":443:127.0.0.1:" + std::to_string(tls_port());
  for (const std::string_view host : {ai_endpoints::kDeepSeekApiHost, ai_endpoints::kOpenRouterApiHost,
                                      ai_endpoints::kClaudeApiHost, ai_endpoints::kOpenRouterWebHost}) {
    route.connect_to.push_back(std::string(host) + target);
  }
  route.ca_file = (process().folder / "ca.pem").string();
  return route;
}

std::shared_ptr<AiHttpClient> ProviderServer::tls_client() { return AiHttpClient::build_with_test_route(tls_route()).value(); }

std::shared_ptr<AiHttpClient> ProviderServer::plain_client() { return AiHttpClient::build().value(); }

}  // namespace tamrel::testing
