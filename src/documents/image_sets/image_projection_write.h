// The image-set services that canonical persistence calls inside its transaction:
//   - the projection-write mark: while `document_image_projection_writes` holds a document, the
//     knowledge triggers on its chunk sources and assets leave its knowledge sources alone, so
//     that an image set's sources survive the replacement of its rows and are republished under
//     their stable chunk keys. `begin_image_projection_write` first asks the installed
//     projection check whether the receipt still matches the set's current manifest and filter
//     revision, then inserts the mark; `end_image_projection_write` deletes it.
//   - `load_image_processing_receipt`: the document's stored receipt, checked for size, digest and
//     agreement with its row.
//
// The projection check belongs to the image-set documents; until they install theirs, the
// default refuses every write with "image_set_changed" (no image-set adapter exists that could
// produce a receipt). The check is installed on the wiring thread before start-up, or by a test
// for its scope. Everything else runs on the thread that holds the connection.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "base/command_error.h"
#include "database/sqlite/connection.h"
#include "documents/image_sets/image_receipt.h"

namespace tamrel::documents::image_sets {

inline constexpr std::size_t kImageReceiptByteLimit = 16'777'216;

// Whether `receipt` still describes the set's current manifest and filter revision.
using ImageProjectionCheck = std::function<Result<void>(sqlite::Connection&, const ImageReceipt&)>;

// "image_set_changed": "The image source or filters changed during processing. Retry the saved
// source."
CommandError image_set_changed();

// Replaces the process-wide projection check for the life of the scope (tests and wiring).
class ScopedImageProjectionCheck {
 public:
  explicit ScopedImageProjectionCheck(ImageProjectionCheck check);
  ScopedImageProjectionCheck(const ScopedImageProjectionCheck&) = delete;
  ScopedImageProjectionCheck& operator=(const ScopedImageProjectionCheck&) = delete;
  ~ScopedImageProjectionCheck();

 private:
  ImageProjectionCheck previous_;
};

Result<void> begin_image_projection_write(sqlite::Connection& connection, const ImageReceipt& receipt);
Result<void> end_image_projection_write(sqlite::Connection& connection, std::string_view document_id);

// The stored receipt of the document, or none. A payload outside 1..16,777,216 bytes or whose
// digest differs answers "invalid_image_processing" / "An image processing receipt failed its
// size or hash check."; a row whose manifest digest, filter revision or version differ from the
// payload's answers "invalid_image_processing" / "The image processing receipt and its ledger
// disagree.".
Result<std::optional<ImageReceipt>> load_image_processing_receipt(sqlite::Connection& connection,
                                                                  std::string_view document_id);

// The receipt's compact JSON text (keys in stored order, "sourceManifest" left out when absent).
std::string write_image_receipt_json(const ImageReceipt& receipt);

}  // namespace tamrel::documents::image_sets
