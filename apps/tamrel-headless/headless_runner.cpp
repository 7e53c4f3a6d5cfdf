#include "headless_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "base/base64.h"
#include "base/json/json.h"
#include "ipc/bridge/secret_inputs.h"

namespace tamrel {
namespace {

std::string runner_error_line(std::string_view text) {
  std::string line = "{\"runnerError\":";
  json::append_string(line, text);
  line += '}';
  return line;
}

std::string answer_line(const std::string& id_json, const InvokeAnswer& answer) {
  std::string line = "{\"id\":" + id_json;
  switch (answer.kind) {
    case InvokeAnswerKind::resolved:
      line += ",\"ok\":" + answer.body;
      break;
    case InvokeAnswerKind::resolved_bytes:
      line += ",\"okBytes\":";
      json::append_string(line, base64::encode(answer.body));
      break;
    case InvokeAnswerKind::rejected:
      line += ",\"err\":" + answer.body;
      break;
  }
  line += '}';
  return line;
}

}  // namespace

namespace {

int g_signal_pipe_write = -1;

extern "C" void write_signal_number(int signal_number) {
  const int saved = errno;
  const auto byte = static_cast<unsigned char>(signal_number);
  (void)!::write(g_signal_pipe_write, &byte, 1);
  errno = saved;
}

}  // namespace

int install_termination_signals() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
  g_signal_pipe_write = ends[1];
  struct sigaction action {};
  action.sa_handler = write_signal_number;
  action.sa_flags = SA_RESTART;
  ::sigemptyset(&action.sa_mask);
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal_number, &action, nullptr);
  return ends[0];
}

std::optional<int> HeadlessRunner::serve(int input_fd, int signal_fd, NativeCommandExecutor& executor) {
  std::string pending;
  char buffer[64 * 1024];
  for (;;) {
    pollfd watched[2] = {{input_fd, POLLIN, 0}, {signal_fd, POLLIN, 0}};
    const int ready = ::poll(watched, signal_fd >= 0 ? 2 : 1, -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (signal_fd >= 0 && (watched[1].revents & POLLIN) != 0) {
      unsigned char signal_number = 0;
      if (::read(signal_fd, &signal_number, 1) == 1) return signal_number;
    }
    if (watched[0].revents == 0) continue;
    const ssize_t got = ::read(input_fd, buffer, sizeof buffer);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) break;
    pending.append(buffer, static_cast<std::size_t>(got));
    explicit_bzero(buffer, static_cast<std::size_t>(got));  // it may hold part of a secret
    std::size_t start = 0;
    bool secret_seen = false;
    for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
      const std::string_view line = std::string_view(pending).substr(start, end - start);
      serve_line(line, executor);
      secret_seen = secret_seen || request_text_names_secret_command(line);
    }
    if (secret_seen) {
      // The served lines go with the whole buffer; the unfinished rest moves to a fresh one.
      std::string rest = pending.substr(start);
      wipe_string(pending);
      pending = std::move(rest);
    } else {
      pending.erase(0, start);
    }
  }
  if (!pending.empty()) serve_line(pending, executor);  // a last line without its line feed
  if (request_text_names_secret_command(pending)) wipe_string(pending);
  return std::nullopt;
}

void HeadlessRunner::serve_line(std::string_view line, NativeCommandExecutor& executor) {
  auto parsed = json::parse(line);
  if (!parsed) {
    write_line(runner_error_line("The line is not JSON: " + parsed.error().message()));
    return;
  }
  json::Object* request = parsed->if_object();
  if (request == nullptr) {
    write_line(runner_error_line("The line is not a JSON object."));
    return;
  }
  json::Value* command = request->find("cmd");
  if (command == nullptr || !command->is_string()) {
    write_line(runner_error_line("The line has no string member `cmd`."));
    return;
  }
  const json::Value* id = request->find("id");
  std::string id_json = id == nullptr ? "null" : json::write(*id);
  json::Value* args = request->find("args");
  json::Value body = args == nullptr ? json::Value::object() : std::move(*args);

  {
    std::lock_guard lock(pending_mutex_);
    ++pending_;
  }
  Responder responder([this, id_json = std::move(id_json)](InvokeAnswer answer) {
    write_line(answer_line(id_json, answer));
    std::lock_guard lock(pending_mutex_);
    if (answer.lost) lost_ = true;
    if (--pending_ == 0) all_answered_.notify_all();
  });
  executor.invoke(Invocation{std::move(command->as_string()), std::move(body), std::move(responder)});
}

void HeadlessRunner::write_event(std::string_view name, std::string_view payload_json) {
  std::string line = "{\"event\":";
  json::append_string(line, name);
  line += ",\"payload\":";
  line += payload_json;
  line += '}';
  write_line(line);
}

void HeadlessRunner::write_line(const std::string& line) {
  std::lock_guard lock(output_mutex_);
  std::fwrite(line.data(), 1, line.size(), output_);
  std::fputc('\n', output_);
  std::fflush(output_);
}

void HeadlessRunner::wait_for_pending_calls() {
  std::unique_lock lock(pending_mutex_);
  all_answered_.wait(lock, [&] { return pending_ == 0; });
}

std::size_t HeadlessRunner::wait_for_pending_calls(std::chrono::milliseconds limit) {
  std::unique_lock lock(pending_mutex_);
  all_answered_.wait_for(lock, limit, [&] { return pending_ == 0; });
  return pending_;
}

bool HeadlessRunner::lost_a_call() const {
  std::lock_guard lock(pending_mutex_);
  return lost_;
}

}  // namespace tamrel
