// The library ownership lock: one process owns a library directory at a time. Start-up calls
// acquire_library_ownership_lock (stage `library_lock`) before it reads, restores or opens
// anything in the directory. The lock is an exclusive flock(2) over `library-owner.lock` in that
// directory, held through a descriptor that is never closed, so it ends only with the process
// (a crash included). The descriptor is close-on-exec, so a child program (the OCR engine) never
// inherits it and cannot keep the library locked after the owner died.
//
// The process-wide ownership slot is set at most once. A second call for the same directory
// (compared component-wise) succeeds without touching the file; a call for another directory is
// refused until restart. Failures leave the slot empty, so a later call may try again. Any
// thread may call it; concurrent callers are served one at a time, so the first one wins and
// the others see its slot.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace tamrel::database {

// Start-up recognises this marker at the start of a failure and reports "already open".
inline constexpr std::string_view kLibraryInUseMarker = "TAMREL_LIBRARY_IN_USE";
inline constexpr std::string_view kLibraryOwnerLockFileName = "library-owner.lock";

// Success, or one English sentence (the in-use failure begins with the marker and a colon).
std::expected<void, std::string> acquire_library_ownership_lock(
    const std::filesystem::path& library_directory);

// True when both paths have the same components; redundant and trailing separators do not
// count, and neither links nor letter case are resolved.
bool same_library_directory(const std::filesystem::path& first,
                            const std::filesystem::path& second);

}  // namespace tamrel::database
