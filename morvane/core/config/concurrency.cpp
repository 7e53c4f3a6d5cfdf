#include "morvane/core/config/concurrency.h"

#include <fmt/format.h>
#include <unistd.h>

#include <charconv>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "morvane/core/log/log.h"

namespace morvane {
namespace {

constexpr std::string_view kTarget = "morvane::core::config::concurrency";

std::optional<std::string> read_small_file(const std::string& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return text.str();
}

// mountinfo escapes blanks and backslashes in paths as three octal digits ("\040").
std::string unescape_mount_path(std::string_view field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string_view digits = field.substr(i + 1, 3);
      int value = 0;
      const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 8);
      if (ec == std::errc() && end == digits.data() + 3) {
        out.push_back(static_cast<char>(value));
        i += 3;
        continue;
      }
    }
    out.push_back(field[i]);
  }
  return out;
}

// The cgroup2 mount point and the root it shows, from /proc/self/mountinfo.
std::optional<std::pair<std::string, std::string>> cgroup2_mount() {
  std::ifstream in("/proc/self/mountinfo");
  std::string line;
  while (std::getline(in, line)) {
    const auto separator = line.find(" - ");
    if (separator == std::string::npos) continue;
    std::istringstream tail(line.substr(separator + 3));
    std::string fstype;
    tail >> fstype;
    if (fstype != "cgroup2") continue;
    std::istringstream head(line.substr(0, separator));
    std::string id, parent, device, root, mount_point;
    if (head >> id >> parent >> device >> root >> mount_point) {
      return std::make_pair(unescape_mount_path(mount_point), unescape_mount_path(root));
    }
  }
  return std::nullopt;
}

std::optional<std::uint64_t> read_process_cgroup_quota() {
  const auto membership = read_small_file("/proc/self/cgroup");
  if (!membership) return std::nullopt;
  std::istringstream lines(*membership);
  std::string line;
  std::optional<std::string> group;
  while (std::getline(lines, line)) {
    if (line.starts_with("0::")) group = line.substr(3);
  }
  if (!group) return std::nullopt;
  std::string mount_point = "/sys/fs/cgroup";
  if (const auto mount = cgroup2_mount()) {
    mount_point = mount->first;
    const std::string& root = mount->second;
    if (root != "/" && group->starts_with(root)) *group = group->substr(root.size());
  }
  if (!group->empty() && group->back() == '/') group->pop_back();
  const auto cpu_max = read_small_file(mount_point + *group + "/cpu.max");
  if (!cpu_max) return std::nullopt;
  return parse_cgroup_cpu_max(*cpu_max);
}

std::optional<std::uint64_t> parse_u64(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::uint64_t> parse_cgroup_cpu_max(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
  const auto space = text.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  const auto quota = parse_u64(text.substr(0, space));
  const auto period = parse_u64(text.substr(space + 1));
  if (!quota || !period || *period == 0) return std::nullopt;
  return *quota / *period + (*quota % *period != 0 ? 1 : 0);
}

ThreadBudgetHost system_thread_budget_host() {
  return ThreadBudgetHost{
      [] { return static_cast<std::uint64_t>(std::thread::hardware_concurrency()); },
      [] { return read_process_cgroup_quota(); }};
}

std::optional<std::uint64_t> ThreadBudgetResolver::quota() {
  std::call_once(quota_once_, [this] {
    if (host_.cpu_quota) quota_ = host_.cpu_quota();
  });
  return quota_;
}

std::uint64_t ThreadBudgetResolver::resolve(const std::optional<ConcurrencyConfig>& concurrency) {
  if (concurrency && concurrency->max_threads) {
    return std::max<std::uint64_t>(*concurrency->max_threads, 1);
  }
  const std::uint64_t cpus = host_.cpu_count ? host_.cpu_count() : 0;
  if (const auto cpu_quota = quota()) {
    if (cpus == 0) return 1;
    return std::min(cpus, std::max<std::uint64_t>(*cpu_quota, 1));
  }
  if (cpus == 0) return 1;
  if (cpus > kDefaultThreadCap) {
    bool expected = false;
    if (cap_warning_emitted_.compare_exchange_strong(expected, true) &&
        log::enabled(log::Level::Warn)) {
      const std::string message = fmt::format(
          "detected {0} CPU cores but no `max_threads` is configured and no cgroup CPU quota was "
          "found; capping the thread budget at {1} (min(cpu_cores, {1})). Set "
          "`ConcurrencyConfig::max_threads` above {1} to use the remaining cores.",
          cpus, kDefaultThreadCap);
      log::emit(log::Level::Warn, kTarget, message,
                {log::field("host_cpus", cpus), log::field("thread_cap", kDefaultThreadCap)});
    }
  }
  return std::min(cpus, kDefaultThreadCap);
}

std::uint64_t resolve_thread_budget(const std::optional<ConcurrencyConfig>& concurrency) {
  // Leaked on purpose: no static destructor may run while another thread still resolves.
  static ThreadBudgetResolver* const resolver =
      new ThreadBudgetResolver(system_thread_budget_host());
  return resolver->resolve(concurrency);
}

}  // namespace morvane
