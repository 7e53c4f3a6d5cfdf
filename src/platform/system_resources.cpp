#include "platform/system_resources.h"

#include <sched.h>

#include <charconv>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/platform_runtime.h"

namespace tamrel::platform {
namespace {

std::optional<std::string> read_small_file(const std::filesystem::path& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return text.str();
}

std::optional<std::uint64_t> parse_unsigned(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The process's cgroup v2 folder ("0::/path" in /proc/self/cgroup), or nothing.
std::optional<std::filesystem::path> own_cgroup(const LinuxResourceSources& sources) {
  const auto text = read_small_file(sources.self_cgroup);
  if (!text) return std::nullopt;
  std::istringstream lines(*text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("0::", 0) != 0) continue;
    std::string relative = line.substr(3);
    while (!relative.empty() && relative.front() == '/') relative.erase(0, 1);
    if (relative.find("..") != std::string::npos) return std::nullopt;
    return sources.cgroup_root / relative;
  }
  return std::nullopt;
}

std::uint64_t affinity_processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  const int count = CPU_COUNT(&set);
  return count > 0 ? static_cast<std::uint64_t>(count) : 1;
}

// "quota period" in cpu.max; "max" means no quota. The quota rounded up to whole processors.
std::optional<std::uint64_t> cpu_quota_processors(const std::filesystem::path& cgroup) {
  const auto text = read_small_file(cgroup / "cpu.max");
  if (!text) return std::nullopt;
  std::istringstream fields(*text);
  std::string quota_text;
  std::string period_text;
  fields >> quota_text >> period_text;
  if (quota_text == "max") return std::nullopt;
  const auto quota = parse_unsigned(quota_text);
  const auto period = parse_unsigned(period_text);
  if (!quota || !period || *period == 0 || *quota == 0) return std::nullopt;
  return (*quota + *period - 1) / *period;
}

std::optional<std::uint64_t> mem_available(const std::filesystem::path& meminfo) {
  const auto text = read_small_file(meminfo);
  if (!text) return std::nullopt;
  std::istringstream lines(*text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("MemAvailable:", 0) != 0) continue;
    std::istringstream fields(line.substr(13));
    std::uint64_t kib = 0;
    if (!(fields >> kib)) return std::nullopt;
    return kib > UINT64_MAX / 1024 ? UINT64_MAX : kib * 1024;
  }
  return std::nullopt;
}

// memory.max − memory.current when the cgroup sets a limit.
std::optional<std::uint64_t> cgroup_memory_room(const std::filesystem::path& cgroup) {
  const auto max_text = read_small_file(cgroup / "memory.max");
  if (!max_text || max_text->rfind("max", 0) == 0) return std::nullopt;
  const auto limit = parse_unsigned(*max_text);
  const auto current_text = read_small_file(cgroup / "memory.current");
  if (!limit || !current_text) return std::nullopt;
  const auto current = parse_unsigned(*current_text);
  if (!current) return std::nullopt;
  return *limit > *current ? *limit - *current : 0;
}

}  // namespace

SystemResources DesktopSystemResourceProbe::system_resources() {
  SystemResources snapshot;
  snapshot.logical_cpus = affinity_processors();
  snapshot.available_memory_bytes = mem_available(sources_.meminfo).value_or(0);
  if (const auto cgroup = own_cgroup(sources_)) {
    if (const auto quota = cpu_quota_processors(*cgroup)) {
      snapshot.logical_cpus = std::max<std::uint64_t>(1, std::min(snapshot.logical_cpus, *quota));
    }
    if (const auto room = cgroup_memory_room(*cgroup)) {
      snapshot.available_memory_bytes = std::min(snapshot.available_memory_bytes, *room);
    }
  }
  snapshot.thermal_state = 4;
  snapshot.low_memory = false;
  snapshot.parallel_allowed = true;
  return snapshot;
}

}  // namespace tamrel::platform
