#include "ui_checkpoints/ui_checkpoint_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include <fmt/format.h>

#include "base/durable_file.h"
#include "base/unique_fd.h"
#include "library_session/ui_checkpoint_files.h"
#include "logging/error_mapping.h"
#include "ui_checkpoints/ui_checkpoint_errors.h"
#include "ui_checkpoints/ui_checkpoint_rules.h"

namespace tamrel {

namespace {

CommandError file_error_of_errno(int error) { return map_file_error(std::error_code(error, std::system_category())); }


// Whether the record decoded from `bytes` passes `validate`.
template <class Record, class Validate>
std::optional<Record> usable_record(const std::string& bytes, Validate&& validate) {
  auto decoded = json::decode_text<Record>(bytes);
  if (!decoded || !validate(*decoded)) return std::nullopt;
  return std::move(*decoded);
}

UiCheckpointDto checkpoint_from_input(SaveUiCheckpointInput input, std::int64_t saved_at_unix_ms) {
  return UiCheckpointDto{
      .schema_version = kUiCheckpointSchemaVersion,
      .updated_at = saved_at_unix_ms,
      .section = input.section,
      .flashcards_workspace = std::move(input.flashcards_workspace),
      .deck_id = std::move(input.deck_id),
      .editor_draft_id = std::move(input.editor_draft_id),
      .practice = std::move(input.practice),
      .analytics = std::move(input.analytics),
  };
}

// A bad version-2 file takes the version-1 file with it, so that an outdated place is never
// restored later.
Result<std::optional<UiCheckpointDto>> discard_current_file(const AppPaths& paths) {
  if (auto moved = quarantine_ui_checkpoint(paths, current_ui_checkpoint_path(paths), 2); !moved) {
    return std::unexpected(std::move(moved.error()));
  }
  if (auto removed = remove_file_durably(older_ui_checkpoint_path(paths)); !removed) {
    return std::unexpected(std::move(removed.error()));
  }
  return std::optional<UiCheckpointDto>();
}

Result<std::optional<UiCheckpointDto>> load_older_file(const AppPaths& paths) {
  const std::filesystem::path older = older_ui_checkpoint_path(paths);
  auto bytes = read_checkpoint_file(older);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  if (!*bytes) return std::optional<UiCheckpointDto>();
  auto legacy = usable_record<LegacyUiCheckpoint>(
      **bytes, [](const LegacyUiCheckpoint& record) { return validate_legacy_ui_checkpoint(record).has_value(); });
  if (!legacy) {
    if (auto moved = quarantine_ui_checkpoint(paths, older, 1); !moved) return std::unexpected(std::move(moved.error()));
    return std::optional<UiCheckpointDto>();
  }
  // From here on a failure is the answer and the version-1 file stays for the next load.
  UiCheckpointDto converted = convert_legacy_ui_checkpoint(*legacy);
  if (auto valid = validate_ui_checkpoint(converted); !valid) return std::unexpected(std::move(valid.error()));
  if (auto written = write_ui_checkpoint(paths, converted); !written) {
    return std::unexpected(std::move(written.error()));
  }
  if (auto removed = remove_file_durably(older); !removed) return std::unexpected(std::move(removed.error()));
  return std::optional<UiCheckpointDto>(std::move(converted));
}

}  // namespace

std::filesystem::path quarantined_ui_checkpoint_path(const AppPaths& paths, int version) {
  return paths.app_data_dir / kDeviceStateDirectoryName / fmt::format("invalid-ui-checkpoint-v{}.json.quarantine", version);
}

Result<std::optional<std::string>> read_checkpoint_file(const std::filesystem::path& path) {
  const UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) {
    const int error = errno;
    if (error == ENOENT) return std::optional<std::string>();
    return std::unexpected(file_error_of_errno(error));
  }
  // One byte past the limit tells an oversized file apart without loading it.
  constexpr std::size_t kReadLimit = kMaximumUiCheckpointBytes + 1;
  std::string bytes(kReadLimit, '\0');
  std::size_t filled = 0;
  while (filled < kReadLimit) {
    const ssize_t read = ::read(file.get(), bytes.data() + filled, kReadLimit - filled);
    if (read < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(file_error_of_errno(errno));
    }
    if (read == 0) break;
    filled += static_cast<std::size_t>(read);
  }
  bytes.resize(filled > kMaximumUiCheckpointBytes ? 0 : filled);
  return std::optional<std::string>(std::move(bytes));
}

Result<void> quarantine_ui_checkpoint(const AppPaths& paths, const std::filesystem::path& bad_file, int version) {
  const std::filesystem::path destination = quarantined_ui_checkpoint_path(paths, version);
  if (std::rename(bad_file.c_str(), destination.c_str()) != 0) {
    const int error = errno;
    if (error == ENOENT) return {};
    return std::unexpected(file_error_of_errno(error));
  }
  if (auto synced = sync_directory(bad_file.parent_path()); !synced) {
    return std::unexpected(map_file_error(synced.error()));
  }
  return {};
}

Result<void> write_ui_checkpoint(const AppPaths& paths, const UiCheckpointDto& checkpoint) {
  const std::string encoded = json::encode(checkpoint);
  if (encoded.size() > kMaximumUiCheckpointBytes) return std::unexpected(ui_checkpoint_error::too_large());
  const std::filesystem::path path = current_ui_checkpoint_path(paths);
  if (!path.has_parent_path()) return std::unexpected(ui_checkpoint_error::invalid_path());
  if (auto folder = create_parent_directories_durably(path.parent_path()); !folder) {
    return std::unexpected(map_file_error(folder.error()));
  }
  if (auto replaced = replace_file_durably(path, encoded); !replaced) {
    return std::unexpected(map_file_error(replaced.error()));
  }
  return {};
}

Result<std::optional<UiCheckpointDto>> load_ui_checkpoint(const AppPaths& paths) {
  auto bytes = read_checkpoint_file(current_ui_checkpoint_path(paths));
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  if (!*bytes) return load_older_file(paths);
  auto current = usable_record<UiCheckpointDto>(
      **bytes, [](const UiCheckpointDto& record) { return validate_ui_checkpoint(record).has_value(); });
  if (!current) return discard_current_file(paths);
  return current;
}

Result<UiCheckpointDto> store_ui_checkpoint(const AppPaths& paths, SaveUiCheckpointInput input) {
  static const UiCheckpointWriting<SaveUiCheckpointInput, UiCheckpointDto> writing{
      .build = checkpoint_from_input,
      .validate = validate_ui_checkpoint,
      .write = write_ui_checkpoint,
  };
  return save_ui_checkpoint_file(paths, std::move(input), writing);
}

}  // namespace tamrel
