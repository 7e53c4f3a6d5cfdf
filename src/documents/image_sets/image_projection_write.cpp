#include "documents/image_sets/image_projection_write.h"

#include <mutex>
#include <utility>

#include "base/hash.h"
#include "database/sqlite_error_mapping.h"
#include "logging/error_mapping.h"

namespace tamrel::documents::image_sets {
namespace {

std::mutex check_mutex;

ImageProjectionCheck& installed_check() {
  static ImageProjectionCheck check = [](sqlite::Connection&, const ImageReceipt&) -> Result<void> {
    return std::unexpected(image_set_changed());
  };
  return check;
}

CommandError receipt_failed_check() {
  return {"invalid_image_processing", "An image processing receipt failed its size or hash check."};
}

}  // namespace

CommandError image_set_changed() {
  return {"image_set_changed", "The image source or filters changed during processing. Retry the saved source."};
}

ScopedImageProjectionCheck::ScopedImageProjectionCheck(ImageProjectionCheck check) {
  std::lock_guard lock(check_mutex);
  previous_ = std::exchange(installed_check(), std::move(check));
}

ScopedImageProjectionCheck::~ScopedImageProjectionCheck() {
  std::lock_guard lock(check_mutex);
  installed_check() = std::move(previous_);
}

Result<void> begin_image_projection_write(sqlite::Connection& connection, const ImageReceipt& receipt) {
  ImageProjectionCheck check;
  {
    std::lock_guard lock(check_mutex);
    check = installed_check();
  }
  if (auto matches = check(connection, receipt); !matches) return matches;
  auto statement = connection.prepare("INSERT INTO document_image_projection_writes (document_id) VALUES (?1)");
  if (!statement) return std::unexpected(database::database_error(statement.error()));
  if (auto bound = statement->bind_all(receipt.document_id); !bound) {
    return std::unexpected(database::database_error(bound.error()));
  }
  if (auto done = statement->execute(); !done) return std::unexpected(database::database_error(done.error()));
  return {};
}

Result<void> end_image_projection_write(sqlite::Connection& connection, std::string_view document_id) {
  auto statement = connection.prepare("DELETE FROM document_image_projection_writes WHERE document_id = ?1");
  if (!statement) return std::unexpected(database::database_error(statement.error()));
  if (auto bound = statement->bind_all(document_id); !bound) {
    return std::unexpected(database::database_error(bound.error()));
  }
  if (auto done = statement->execute(); !done) return std::unexpected(database::database_error(done.error()));
  return {};
}

Result<std::optional<ImageReceipt>> load_image_processing_receipt(sqlite::Connection& connection,
                                                                  std::string_view document_id) {
  auto statement = connection.prepare(
      "SELECT payload_json, payload_sha256, manifest_sha256, filter_revision, version FROM document_image_receipts "
      "WHERE document_id = ?1");
  if (!statement) return std::unexpected(database::database_error(statement.error()));
  if (auto bound = statement->bind_all(document_id); !bound) {
    return std::unexpected(database::database_error(bound.error()));
  }
  auto has_row = statement->step();
  if (!has_row) return std::unexpected(database::database_error(has_row.error()));
  if (!*has_row) return std::optional<ImageReceipt>{};
  auto payload = statement->read_text(0);
  auto payload_sha = statement->read_text(1);
  auto manifest_sha = statement->read_text(2);
  auto filter_revision = statement->read_int64(3);
  auto version = statement->read_int64(4);
  for (const auto* failure : {payload ? nullptr : &payload.error(), payload_sha ? nullptr : &payload_sha.error(),
                              manifest_sha ? nullptr : &manifest_sha.error(),
                              filter_revision ? nullptr : &filter_revision.error(),
                              version ? nullptr : &version.error()}) {
    if (failure != nullptr) return std::unexpected(database::database_error(*failure));
  }
  if (payload->empty() || payload->size() > kImageReceiptByteLimit || sha256_hex(*payload) != *payload_sha) {
    return std::unexpected(receipt_failed_check());
  }
  auto receipt = json::decode_text<ImageReceipt>(*payload);
  if (!receipt) return std::unexpected(json_error_to_app_error(receipt.error()));
  if (receipt->manifest_sha256 != *manifest_sha || receipt->filter_revision != *filter_revision ||
      static_cast<std::int64_t>(receipt->version) != *version) {
    return std::unexpected(
        CommandError("invalid_image_processing", "The image processing receipt and its ledger disagree."));
  }
  return std::optional<ImageReceipt>(std::move(*receipt));
}

std::string write_image_receipt_json(const ImageReceipt& receipt) { return json::encode(receipt); }

}  // namespace tamrel::documents::image_sets
