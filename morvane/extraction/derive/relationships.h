// Resolution of an internal document's cross-references: each relationship whose target is a
// label becomes a relationship to the first element carrying that label (references themselves
// never count as targets). Labels that name nothing stay unresolved and are reported in one
// "relationships" warning.
//
// Works on one document on the caller's thread; safe to call more than once.
#pragma once

#include "morvane/types/internal_document.h"

namespace morvane {

void resolve_relationships(InternalDocument& document);

}  // namespace morvane
