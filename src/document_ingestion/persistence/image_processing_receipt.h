// The image-set processing receipt beside a canonical record: the proof that both describe the
// same projection, and the write that keeps an image set's chunk identities and the learner's
// region overrides stable across re-processing while storing the receipt, its chunk keys and
// the prepared manifest digest. The write runs inside the persistence transaction, after the
// canonical rows were written; every row it reads or writes belongs to the receipt's document,
// which must be the document being persisted. Used on the thread that holds the connection.
#pragma once

#include <string_view>

#include "base/command_error.h"
#include "database/sqlite/connection.h"
#include "document_canonical/canonical_document.h"
#include "documents/image_sets/image_receipt.h"

namespace tamrel::document_ingestion {

using documents::image_sets::ImageReceipt;

// "invalid_image_processing" with `message`.
CommandError invalid_image_processing(std::string message);

// A receipt of another document is refused before anything else: "A processing receipt
// describes different canonical evidence.".
Result<void> check_receipt_document(const ImageReceipt& receipt, std::string_view document_id);

// Chunk count and projection digests, member count, each member's kept region text against its
// unit's text, and no asset on a unit whose member withholds its visual.
Result<void> check_image_processing_receipt(const ImageReceipt& receipt,
                                            const document_canonical::CanonicalDocument& record);

// `document_id` is the document being persisted; a receipt of another one is refused first.
Result<void> store_image_processing_receipt(sqlite::Connection& connection, std::string_view document_id,
                                            const ImageReceipt& receipt,
                                            const document_canonical::CanonicalDocument& record);

// Exactly 64 characters of 0-9 and a-f; otherwise "invalid_image_set" / "Invalid native
// image-set content fingerprint.".
Result<void> validate_image_content_fingerprint(std::string_view text);

}  // namespace tamrel::document_ingestion
