#include "shell_gtk/e2e_seams.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "base/json/json.h"
#include "base/named_thread.h"
#include "workload/learning_task_admission.h"

namespace tamrel {

std::shared_ptr<E2eTrace> E2eTrace::from_environment() {
#if TAMREL_DEVELOPMENT_BUILD
  const char* path = std::getenv("TAMREL_E2E_TRACE");
  if (path == nullptr || *path == '\0') return nullptr;
  std::FILE* file = std::fopen(path, "ae");
  if (file == nullptr) return nullptr;
  return std::make_shared<E2eTrace>(file);
#else
  return nullptr;
#endif
}

E2eTrace::~E2eTrace() {
  if (file_ != nullptr) std::fclose(file_);
}

void E2eTrace::event_to_page(std::string_view name, const json::Value& payload) {
  write_line(json::Value(json::Object{{"toPage", name}, {"payload", payload}}));
}

void E2eTrace::event_from_page(std::string_view name, const json::Value& payload) {
  write_line(json::Value(json::Object{{"fromPage", name}, {"payload", payload}}));
}

void E2eTrace::refused_request(std::string_view kind, std::string_view url) {
  write_line(json::Value(json::Object{{"refused", kind}, {"url", url}}));
}

void E2eTrace::write_line(const json::Value& line) {
  std::string text = json::write(line);
  text.push_back('\n');
  std::lock_guard lock(mutex_);
  std::fwrite(text.data(), 1, text.size(), file_);
  std::fflush(file_);
}

void start_e2e_work_hold() {
#if TAMREL_DEVELOPMENT_BUILD
  const char* path = std::getenv("TAMREL_E2E_HOLD_WORK");
  if (path == nullptr || *path == '\0') return;
  auto holder = start_named_thread("tamrel-e2e-hold", [file = std::filesystem::path(path)] {
    std::optional<LearningTaskAdmission> held;
    while (true) {
      std::error_code ignored;
      const bool present = std::filesystem::exists(file, ignored);
      if (present && !held) {
        if (auto admitted = admit_learning_task(AdmissionKind::ordinary)) held.emplace(std::move(*admitted));
      } else if (!present && held) {
        held.reset();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  if (holder) holder->detach();
#endif
}

}  // namespace tamrel
