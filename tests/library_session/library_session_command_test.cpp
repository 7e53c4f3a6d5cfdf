// What `get_library_session` answers as start-up publishes its state, with the restore receipt
// read through the restore registry.
#include <gtest/gtest.h>

#include "database/database.h"
#include "database/sqlite/connection.h"
#include "library_session/library_session_command.h"
#include "paths/app_paths.h"

namespace tamrel {
namespace {

RestoreRegistry registry_with_receipt(Result<std::optional<LiveRestoreResult>> receipt,
                                      std::filesystem::path* asked_directory) {
  RestoreRegistry registry = restore_registry_defaults();
  registry.read_restore_receipt = [receipt, asked_directory](const std::filesystem::path& directory) {
    *asked_directory = directory;
    return receipt;
  };
  return registry;
}

TEST(LibrarySession, TheSessionAnswerFollowsWhatStartUpHasPublished) {
  const LiveRestoreResult receipt{"op-1", 1, 2, 3, 4, 5, 6, false, true};
  std::filesystem::path asked;
  const RestoreRegistry restores = registry_with_receipt(std::optional<LiveRestoreResult>(receipt), &asked);
  auto session = LibrarySessionState::create();
  ManagedStateRegistry states;

  const SessionStatus nothing_yet = read_library_session(session, states, restores).value();
  EXPECT_EQ(nothing_yet, (SessionStatus{0, false, false, false, std::nullopt}));
  EXPECT_TRUE(asked.empty());

  ASSERT_TRUE(states.publish(app_paths_for("/data/io.vantor.kelbrand.tamrel.dev")).has_value());
  const SessionStatus paths_only = read_library_session(session, states, restores).value();
  EXPECT_FALSE(paths_only.ready);
  EXPECT_EQ(paths_only.last_restore, receipt);
  EXPECT_EQ(asked, "/data/io.vantor.kelbrand.tamrel.dev");

  auto connection = sqlite::open_in_memory_connection();
  ASSERT_TRUE(connection.has_value());
  ASSERT_TRUE(states.publish(database::Database(std::move(*connection))).has_value());
  EXPECT_TRUE(read_library_session(session, states, restores).value().ready);
  EXPECT_EQ(json::encode(read_library_session(session, states, restores).value()).substr(0, 78),
            R"({"generation":0,"ready":true,"restoring":false,"recoveryRequired":false,"lastR)");

  {
    auto restore = begin_library_restore_session(session, 0);
    ASSERT_TRUE(restore.has_value());
    restore->mark_activation_started();
  }
  const SessionStatus broken = read_library_session(session, states, restores).value();
  EXPECT_TRUE(broken.recovery_required);
  EXPECT_FALSE(broken.ready);
}

TEST(LibrarySession, AnUnreadableReceiptOrADamagedSessionIsTheAnswer) {
  std::filesystem::path asked;
  const CommandError unreadable{"library_recovery_required", "The restore receipt is invalid."};
  const RestoreRegistry restores = registry_with_receipt(std::unexpected(unreadable), &asked);
  auto session = LibrarySessionState::create();
  ManagedStateRegistry states;
  ASSERT_TRUE(states.publish(app_paths_for("/data/io.vantor.kelbrand.tamrel.dev")).has_value());
  EXPECT_EQ(read_library_session(session, states, restores).error(), unreadable);
  session->damage_for_testing();
  EXPECT_EQ(read_library_session(session, states, restore_registry_defaults()).error().code,
            "library_recovery_required");
}

}  // namespace
}  // namespace tamrel
