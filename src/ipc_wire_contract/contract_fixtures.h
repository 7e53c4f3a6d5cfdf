// The contract fixtures: one fixed, representative value of every record of the wire contract
// and of both encoding-fixture variants, each built as the application's own record and turned
// into JSON by that record's encoder, so the document shows exactly what the back end sends.
// Pure functions over constant data; any thread.
#pragma once

#include <string>

#include "base/json/value.h"

namespace tamrel::wire_contract {

// The fixture document: an object with the members "commandError", "deckSummary", "appSettings",
// "completedRestore", "librarySession", "subjectLibrary", "subjectFilingReview", "homeSummary",
// "encoding" and "emptyEncoding", in this order.
json::Value fixture_document();

// The fixture document as printed: indented by two spaces per level, followed by a line feed.
std::string fixtures_json();

}  // namespace tamrel::wire_contract
