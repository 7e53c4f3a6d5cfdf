#include "documents/document_errors.h"

namespace tamrel::document_errors {

CommandError not_found() { return {"document_not_found", "That document is no longer in the library."}; }

}  // namespace tamrel::document_errors
