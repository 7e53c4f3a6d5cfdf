#include "ai/document_intelligence/contracts/planned_guide_section.h"

namespace tamrel {
namespace {

// The plan's elements are read as objects only: an array element is refused, not read in
// field order.
using PlanCodec = json::SequenceOf<PlannedGuideSection, ObjectFormOnly<PlannedGuideSection>>;

}  // namespace

std::string write_planned_guide_sections(std::span<const PlannedGuideSection> plan) {
  std::string out = "[";
  for (std::size_t i = 0; i < plan.size(); ++i) {
    if (i > 0) out.push_back(',');
    json::encode_into(out, plan[i]);
  }
  out.push_back(']');
  return out;
}

std::expected<std::vector<PlannedGuideSection>, json::JsonDecodeError> read_planned_guide_sections(
    std::string_view text) {
  return read_text_with<std::vector<PlannedGuideSection>, PlanCodec>(text);
}

}  // namespace tamrel
