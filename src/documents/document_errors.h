// The learner-facing refusals of the document library. Pure constructors; any thread.
#pragma once

#include "base/command_error.h"

namespace tamrel::document_errors {

// "document_not_found": the document is no longer in the library.
CommandError not_found();

}  // namespace tamrel::document_errors
