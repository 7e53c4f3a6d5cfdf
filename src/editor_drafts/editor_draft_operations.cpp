#include "editor_drafts/editor_draft_operations.h"

#include <set>
#include <string>

#include "asset_lifecycle/asset_ledger.h"
#include "asset_lifecycle/image_drafts.h"
#include "asset_lifecycle/ledger_sql.h"
#include "database/identifiers.h"
#include "database/immediate_transaction.h"
#include "editor_drafts/editor_draft_errors.h"
#include "editor_drafts/editor_draft_payload.h"
#include "editor_drafts/editor_draft_store.h"
#include "library_session/ui_checkpoint_files.h"
#include "platform/wall_clock.h"

namespace tamrel {
namespace {

namespace label = editor_draft_errors::label;

constexpr std::string_view kRemovedFromDraftReason = "removed from durable editor draft";

Result<void> check_optional_identifier(const std::optional<std::string>& identifier, std::string_view label) {
  if (!identifier) return {};
  return database::validate_identifier(*identifier, label);
}

Result<void> check_open_input(const OpenEditorDraftInput& input) {
  if (auto valid = database::validate_identifier(input.operation_id, label::operation); !valid) return valid;
  if (auto valid = check_optional_identifier(input.target_entity_id, label::target); !valid) return valid;
  if (auto valid = check_optional_identifier(input.context_entity_id, label::context); !valid) return valid;
  if (input.base_revision && *input.base_revision < 1) {
    return std::unexpected(editor_draft_errors::invalid_base_revision());
  }
  return validate_editor_draft_payload(input.draft_kind, input.payload_schema_version, input.initial_payload);
}

// A retried open must describe the same editor; identifiers compare as exact texts.
bool opens_same_editor(const EditorDraftRecord& draft, const OpenEditorDraftInput& input) {
  return draft.draft_kind == input.draft_kind && draft.target_entity_id == input.target_entity_id &&
         draft.context_entity_id == input.context_entity_id && draft.base_revision == input.base_revision;
}

Result<EditorDraftRecord> create_editor_draft(sqlite::Connection& connection, const OpenEditorDraftInput& input) {
  auto now = platform::current_unix_ms();
  if (!now) return std::unexpected(std::move(now.error()));
  auto transaction = database::begin_immediate(connection);
  if (!transaction) return std::unexpected(std::move(transaction.error()));
  auto draft_id = database::generate_random_id(connection);
  if (!draft_id) return std::unexpected(std::move(draft_id.error()));
  std::optional<std::string> image_draft_id;
  if (editor_draft_kind_has_images(input.draft_kind)) {
    auto image_draft = database::generate_random_id(connection);
    if (!image_draft) return std::unexpected(std::move(image_draft.error()));
    if (auto created = asset_lifecycle::create_editor_image_draft(connection, *image_draft,
                                                                  editor_draft_kind_name(input.draft_kind),
                                                                  input.target_entity_id, *draft_id, *now);
        !created) {
      return std::unexpected(std::move(created.error()));
    }
    image_draft_id = std::move(*image_draft);
  }
  const std::string payload_json = encode_editor_draft_payload(input.initial_payload);
  auto inserted = ledger_sql::execute(
      connection,
      "INSERT INTO editor_drafts (id, open_operation_id, draft_kind, target_entity_id, context_entity_id, "
      "base_revision, payload_schema_version, payload_json, payload_sha256, revision, state, asset_draft_id, "
      "created_at, updated_at, last_opened_at) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 1, 'active', ?10, ?11, ?11, ?11)",
      *draft_id, input.operation_id, editor_draft_kind_name(input.draft_kind), input.target_entity_id,
      input.context_entity_id, input.base_revision, input.payload_schema_version, payload_json,
      editor_draft_payload_sha256(payload_json), image_draft_id, *now);
  if (!inserted) return std::unexpected(std::move(inserted.error()));
  if (auto committed = transaction->commit(); !committed) return std::unexpected(std::move(committed.error()));
  return load_editor_draft(connection, *draft_id);
}

// The identifiers of the images an autosave names, checked in the order given, as an ordered
// set (duplicates collapse, byte order).
Result<std::set<std::string>> checked_image_set(const std::vector<std::string>& asset_ids) {
  std::set<std::string> images;
  for (const std::string& asset_id : asset_ids) {
    if (auto valid = database::validate_identifier(asset_id, label::draft_asset); !valid) {
      return std::unexpected(std::move(valid.error()));
    }
    images.insert(asset_id);
  }
  return images;
}

Result<void> replace_image_links(sqlite::Connection& connection, std::string_view draft_id,
                                 const std::set<std::string>& images) {
  auto removed = ledger_sql::execute(connection, "DELETE FROM editor_draft_assets WHERE draft_id = ?1", draft_id);
  if (!removed) return std::unexpected(std::move(removed.error()));
  for (const std::string& asset_id : images) {
    auto linked = ledger_sql::execute(connection, "INSERT INTO editor_draft_assets (draft_id, asset_id) VALUES (?1, ?2)",
                                      draft_id, asset_id);
    if (!linked) return std::unexpected(std::move(linked.error()));
  }
  return {};
}

// The conditional UPDATE of an autosave: only the times when the payload and version are
// unchanged, else the new payload with revision + 1; answers the number of rows changed.
Result<std::int64_t> update_autosaved_row(sqlite::Connection& connection, const EditorDraftRecord& draft,
                                          const SaveEditorDraftInput& input, const std::string& payload_json,
                                          const std::string& payload_sha256, std::int64_t now) {
  const bool unchanged = input.payload_schema_version == draft.payload_schema_version &&
                         editor_draft_payload_sha256(encode_editor_draft_payload(draft.payload)) == payload_sha256;
  if (unchanged) {
    return ledger_sql::execute(connection,
                               "UPDATE editor_drafts SET last_opened_at = ?3, updated_at = ?3 "
                               "WHERE id = ?1 AND revision = ?2 AND state = 'active'",
                               draft.id, draft.revision, now);
  }
  return ledger_sql::execute(connection,
                             "UPDATE editor_drafts SET payload_schema_version = ?3, payload_json = ?4, "
                             "payload_sha256 = ?5, revision = revision + 1, updated_at = ?6, last_opened_at = ?6 "
                             "WHERE id = ?1 AND revision = ?2 AND state = 'active'",
                             draft.id, draft.revision, input.payload_schema_version, payload_json, payload_sha256,
                             now);
}

}  // namespace

Result<EditorDraftRecord> open_editor_draft(const database::Database& database, const OpenEditorDraftInput& input) {
  if (auto checked = check_open_input(input); !checked) return std::unexpected(std::move(checked.error()));
  return database::with_connection(database, [&](sqlite::Connection& connection) -> Result<EditorDraftRecord> {
    auto earlier = find_editor_draft_by_open_operation(connection, input.operation_id);
    if (!earlier) return std::unexpected(std::move(earlier.error()));
    if (*earlier) {
      if (!opens_same_editor(**earlier, input)) return std::unexpected(editor_draft_errors::open_retry_reused());
      return touch_and_load_editor_draft(connection, (*earlier)->id, load_editor_draft);
    }
    auto active = find_active_editor_draft(connection, input.draft_kind, input.target_entity_id,
                                           input.context_entity_id);
    if (!active) return std::unexpected(std::move(active.error()));
    if (*active) return touch_and_load_editor_draft(connection, (*active)->id, load_editor_draft);
    return create_editor_draft(connection, input);
  });
}

Result<EditorDraftRecord> save_editor_draft(const database::Database& database, const AppPaths& paths,
                                            const SaveEditorDraftInput& input,
                                            const EditorDraftCommittedHook& committed) {
  if (auto valid = database::validate_identifier(input.draft_id, label::draft); !valid) {
    return std::unexpected(std::move(valid.error()));
  }
  if (input.revision < 1) return std::unexpected(editor_draft_errors::invalid_revision());
  auto images = checked_image_set(input.asset_ids);
  if (!images) return std::unexpected(std::move(images.error()));

  // Filled only once the transaction has committed, so a failure never removes a file.
  std::vector<std::filesystem::path> released;
  auto saved = database::with_connection(database, [&](sqlite::Connection& connection) -> Result<EditorDraftRecord> {
    auto draft = load_editor_draft(connection, input.draft_id);
    if (!draft) return std::unexpected(std::move(draft.error()));
    if (draft->state != editor_draft_state::active) return std::unexpected(editor_draft_errors::inactive(draft->state));
    if (draft->revision != input.revision) return std::unexpected(editor_draft_errors::changed_before_autosave());
    if (auto valid = validate_editor_draft_payload(draft->draft_kind, input.payload_schema_version, input.payload);
        !valid) {
      return std::unexpected(std::move(valid.error()));
    }
    if (!draft->asset_draft_id && !images->empty()) {
      return std::unexpected(editor_draft_errors::assets_not_supported());
    }
    const std::string payload_json = encode_editor_draft_payload(input.payload);
    const std::string payload_sha256 = editor_draft_payload_sha256(payload_json);
    auto now = platform::current_unix_ms();
    if (!now) return std::unexpected(std::move(now.error()));

    auto transaction = database::begin_immediate(connection);
    if (!transaction) return std::unexpected(std::move(transaction.error()));
    if (draft->asset_draft_id) {
      if (auto usable = asset_lifecycle::check_draft_assets(connection, paths, *images, *draft->asset_draft_id);
          !usable) {
        return std::unexpected(std::move(usable.error()));
      }
    }
    if (auto linked = replace_image_links(connection, draft->id, *images); !linked) {
      return std::unexpected(std::move(linked.error()));
    }
    std::vector<std::filesystem::path> to_release;
    if (draft->asset_draft_id) {
      auto retired = asset_lifecycle::mark_asset_deleted(connection, paths, *draft->asset_draft_id, *images, *now,
                                                         kRemovedFromDraftReason);
      if (!retired) return std::unexpected(std::move(retired.error()));
      to_release = std::move(*retired);
    }
    auto changed = update_autosaved_row(connection, *draft, input, payload_json, payload_sha256, *now);
    if (!changed) return std::unexpected(std::move(changed.error()));
    if (*changed != 1) return std::unexpected(editor_draft_errors::changed_before_autosave());
    if (auto done = transaction->commit(); !done) return std::unexpected(std::move(done.error()));
    released = std::move(to_release);

    auto reloaded = load_editor_draft(connection, draft->id);
    if (committed) committed(connection);
    return reloaded;
  });
  asset_lifecycle::remove_asset_files(released);
  return saved;
}

Result<std::vector<EditorDraftRecord>> list_editor_drafts(const database::Database& database) {
  return database::with_connection(
      database, [](sqlite::Connection& connection) -> Result<std::vector<EditorDraftRecord>> {
        auto ids = recoverable_editor_draft_ids(connection);
        if (!ids) return std::unexpected(std::move(ids.error()));
        std::vector<EditorDraftRecord> drafts;
        drafts.reserve(ids->size());
        for (const std::string& id : *ids) {
          auto stored = read_stored_editor_draft(connection, id);
          if (!stored) return std::unexpected(std::move(stored.error()));
          if (!*stored) return std::unexpected(editor_draft_errors::not_found());
          auto draft = read_editor_draft_row(std::move(**stored));
          if (!draft) {
            draft.error().log(id, "left out of the list");
            continue;
          }
          drafts.push_back(std::move(*draft));
        }
        return drafts;
      });
}

}  // namespace tamrel
