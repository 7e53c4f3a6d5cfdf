// SystemResourceProbe: what the machine offers to parallel work right now, read by the PDF text
// and OCR worker planner. platform_system_resources() asks the probe of the process's platform
// runtime slot (the desktop probe when the slot holds none). The desktop probe on Linux reads the
// processors this process may run on (lowered to its cgroup's CPU quota) and the available memory
// (lowered to what its cgroup's memory limit leaves). Any thread; probes never fail.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

namespace tamrel::platform {

struct SystemResources {
  std::uint64_t logical_cpus = 1;            // at least 1
  std::uint64_t available_memory_bytes = 0;  // 0 when unknown
  std::uint8_t thermal_state = 4;            // 0 to 4; 2 and 3 mean thermally limited
  bool low_memory = false;
  bool parallel_allowed = true;
  friend bool operator==(const SystemResources&, const SystemResources&) = default;
};

class SystemResourceProbe {
 public:
  virtual ~SystemResourceProbe() = default;
  virtual SystemResources system_resources() = 0;
};

// Where the desktop probe reads from; tests point it at files of their own.
struct LinuxResourceSources {
  std::filesystem::path meminfo = "/proc/meminfo";
  std::filesystem::path self_cgroup = "/proc/self/cgroup";
  std::filesystem::path cgroup_root = "/sys/fs/cgroup";
};

class DesktopSystemResourceProbe final : public SystemResourceProbe {
 public:
  explicit DesktopSystemResourceProbe(LinuxResourceSources sources = {}) : sources_(std::move(sources)) {}
  SystemResources system_resources() override;

 private:
  LinuxResourceSources sources_;
};

// A probe that answers one snapshot; tests replace the snapshot.
class FixedSystemResourceProbe final : public SystemResourceProbe {
 public:
  explicit FixedSystemResourceProbe(SystemResources snapshot) : snapshot_(snapshot) {}
  SystemResources system_resources() override { return snapshot_; }
  void replace(SystemResources snapshot) { snapshot_ = snapshot; }

 private:
  SystemResources snapshot_;
};

// The fake platform's snapshot: 4 processors, 8 GiB.
inline constexpr SystemResources kFakeSystemResources{4, 8ull << 30, 4, false, true};

SystemResources platform_system_resources();

}  // namespace tamrel::platform
