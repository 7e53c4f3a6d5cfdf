#include "headless_runner.h"

#include "base/base64.h"
#include "base/json/json.h"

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

void HeadlessRunner::serve(std::istream& input, NativeCommandExecutor& executor) {
  std::string line;
  while (std::getline(input, line)) serve_line(line, executor);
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

bool HeadlessRunner::lost_a_call() const {
  std::lock_guard lock(pending_mutex_);
  return lost_;
}

}  // namespace tamrel
