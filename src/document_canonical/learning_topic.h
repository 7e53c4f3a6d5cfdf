// Learning topic normalisation: before the learning-plan compiler stores a topic, its texts are
// made to fit their limits, missing texts get neutral wording, and its parent must come earlier
// in the plan. LearningTopicText is the part of a topic this touches; the topic record embeds
// it, and everything else of the topic passes through untouched. Texts are well-formed UTF-8
// (they come from a decoded AI reply). Pure; any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "base/command_error.h"

namespace tamrel::document_canonical {

struct LearningTopicText {
  std::optional<std::size_t> parent;  // position of the parent topic in the same plan
  std::string title;
  std::string summary;
  std::vector<std::string> learning_objectives;
  std::vector<std::string> key_concepts;
  friend bool operator==(const LearningTopicText&, const LearningTopicText&) = default;
};

// `position` counts from 0. Titles are trimmed, "Learning topic <position + 1>" when blank, cut
// to 500 characters; summaries trimmed, "Source-grounded learning material." when blank, cut to
// 100,000; list entries trimmed and cut to 2,000, blank ones and repeats ignoring ASCII case
// dropped, at most 64 kept.
Result<LearningTopicText> normalize_learning_topic(std::size_t position, LearningTopicText topic);

}  // namespace tamrel::document_canonical
