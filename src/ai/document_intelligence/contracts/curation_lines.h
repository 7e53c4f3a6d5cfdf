// The line by which a candidate card reaches the curation prompt: the caller numbers the cards
// from 0 in list order and joins the lines with single line feeds. An interactive card shows its
// question as compact JSON (cut to 6,000 characters); any other card shows its type, prompt
// (front, else text), answer (back) and up to 8 string tags joined by ", " (cut to 800, 800 and
// 300 characters). These texts go in unescaped: the line format is the prompt's contract, so the
// curation reader must accept only the numbers 0 … n−1 it gave out. Pure; any thread.
#pragma once

#include <cstdint>
#include <string>

#include "base/json/value.h"

namespace tamrel {

std::string curation_candidate_line(std::uint64_t position, const json::Value& card);

}  // namespace tamrel
