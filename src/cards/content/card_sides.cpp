#include "cards/content/card_sides.h"

#include <set>

#include <fmt/format.h>

#include "base/json/writer.h"
#include "base/utf8.h"
#include "cards/content/rich_document.h"
#include "cards/content/rich_schema.h"
#include "database/identifiers.h"

namespace tamrel::cards {
namespace {

struct AnswerChecklist {
  std::vector<std::string> item_ids;
  std::vector<bool> checked;
};

const json::Array kNoChildren;

std::unexpected<CommandError> checklist_error(std::string message) {
  return fail("invalid_answer_checklist", std::move(message));
}

std::string_view node_type(const json::Value& node) {
  const json::Value* type = node.find("type");
  return type != nullptr && type->is_string() ? std::string_view(type->as_string()) : std::string_view();
}

const json::Array* node_children(const json::Value& node) {
  const json::Value* content = node.find("content");
  return content != nullptr ? content->if_array() : nullptr;
}

void end_line(std::string& buffer) {
  if (buffer.empty() || buffer.back() != '\n') buffer.push_back('\n');
}

// Recursion is bounded by the budget walk that runs before it (depth 392).
void append_side_text(const json::Value& node, std::string& buffer) {
  if (!node.is_object()) return;
  const std::string_view type = node_type(node);
  if (type == "hardBreak") {
    buffer.push_back('\n');
    return;
  }
  if (type == "text") {
    if (const json::Value* text = node.find("text"); text != nullptr && text->is_string()) buffer.append(text->as_string());
    return;
  }
  const json::Array* children = node_children(node);
  if (type == "tableRow") {
    bool first = true;
    for (const json::Value& cell : children != nullptr ? *children : kNoChildren) {
      std::string cell_text;
      append_side_text(cell, cell_text);
      while (!cell_text.empty() && cell_text.back() == '\n') cell_text.pop_back();
      if (!first) buffer.push_back('\t');
      buffer.append(cell_text);
      first = false;
    }
    end_line(buffer);
    return;
  }
  if (type == "taskItem") {
    const json::Value* attrs = node.find("attrs");
    const json::Value* checked = attrs != nullptr ? attrs->find("checked") : nullptr;
    buffer.append(checked != nullptr && checked->is_bool() && checked->as_bool() ? "[x] " : "[ ] ");
  }
  if (children != nullptr) {
    for (const json::Value& child : *children) append_side_text(child, buffer);
  }
  if (type == "paragraph" || type == "heading" || type == "blockquote" || type == "codeBlock" || type == "listItem" ||
      type == "taskItem" || type == "table") {
    end_line(buffer);
  }
}

Result<void> collect_answer_checklists(const json::Value& node, std::vector<AnswerChecklist>& checklists,
                                       std::set<std::string>& seen) {
  if (!node.is_object()) return {};
  const json::Array* children = node_children(node);
  const json::Value* attrs = node.find("attrs");
  const json::Value* mode = attrs != nullptr && attrs->is_object() ? attrs->find("mode") : nullptr;
  if (node_type(node) == "taskList" && mode != nullptr && mode->is_string() && mode->as_string() == "answer_key") {
    AnswerChecklist checklist;
    for (const json::Value& item : children != nullptr ? *children : kNoChildren) {
      const json::Value* item_attrs = item.find("attrs");
      if (item_attrs == nullptr || !item_attrs->is_object()) {
        return checklist_error("Every answer-checklist item needs attributes.");
      }
      const json::Value* item_id = item_attrs->find("itemId");
      if (item_id == nullptr || !item_id->is_string()) {
        return checklist_error("Every answer-checklist item needs a stable identity.");
      }
      if (auto valid = database::validate_identifier(item_id->as_string(), "checklist item"); !valid) return valid;
      if (!seen.insert(item_id->as_string()).second) {
        return checklist_error("Answer-checklist item identities must be unique.");
      }
      const json::Value* checked = item_attrs->find("checked");
      checklist.item_ids.push_back(item_id->as_string());
      checklist.checked.push_back(checked != nullptr && checked->is_bool() && checked->as_bool());
    }
    checklists.push_back(std::move(checklist));
    return {};
  }
  if (children != nullptr) {
    for (const json::Value& child : *children) {
      if (auto collected = collect_answer_checklists(child, checklists, seen); !collected) return collected;
    }
  }
  return {};
}

Result<void> check_caller_text(std::string_view text, std::string_view label) {
  if (utf8::count_scalars(text) > kCardSideTextMaxCharacters) {
    return fail("card_text_too_large", fmt::format("The {} text cannot exceed 200000 characters.", label));
  }
  return {};
}

}  // namespace

Result<std::string> side_plain_text(const json::Value& projection, std::string_view label) {
  std::string buffer;
  append_side_text(projection, buffer);
  std::string joined;
  joined.reserve(buffer.size());
  std::size_t start = 0;
  while (true) {
    const std::size_t end = buffer.find('\n', start);
    const std::string_view line =
        std::string_view(buffer).substr(start, end == std::string::npos ? std::string::npos : end - start);
    joined.append(utf8::trim_end(line));
    if (end == std::string::npos) break;
    joined.push_back('\n');
    start = end + 1;
  }
  std::string text(utf8::trim_white_space(joined));
  if (auto valid = check_caller_text(text, label); !valid) return std::unexpected(valid.error());
  return text;
}

Result<void> validate_answer_checklists(const json::Value& question, const json::Value& answer) {
  std::vector<AnswerChecklist> question_lists;
  std::vector<AnswerChecklist> answer_lists;
  std::set<std::string> question_seen;
  std::set<std::string> answer_seen;
  if (auto collected = collect_answer_checklists(question, question_lists, question_seen); !collected) return collected;
  if (auto collected = collect_answer_checklists(answer, answer_lists, answer_seen); !collected) return collected;
  if (question_lists.size() != answer_lists.size()) {
    return checklist_error("Copy each question answer-checklist to the answer before saving.");
  }
  for (std::size_t i = 0; i < question_lists.size(); ++i) {
    if (question_lists[i].item_ids != answer_lists[i].item_ids) {
      return checklist_error("The question and answer checklists must contain the same stable items.");
    }
    for (bool checked : question_lists[i].checked) {
      if (checked) {
        return checklist_error("Question answer-checklist boxes must be empty. Copy the checklist to the answer again.");
      }
    }
    bool any_checked = false;
    for (bool checked : answer_lists[i].checked) any_checked = any_checked || checked;
    if (!any_checked) return checklist_error("Mark at least one correct answer in each answer checklist.");
  }
  return {};
}

Result<CardSides> validate_card_sides(const json::Value& question, const json::Value& answer,
                                      std::string_view question_text, std::string_view answer_text) {
  CardSides sides;
  // One walk per side gives the budgets now and the managed assets for the last step.
  auto question_json = check_rich_document_budget_collecting_assets(question);
  if (!question_json) return std::unexpected(question_json.error());
  auto answer_json = check_rich_document_budget_collecting_assets(answer);
  if (!answer_json) return std::unexpected(answer_json.error());
  auto question_projection = project_rich_document(question);
  if (!question_projection) return std::unexpected(question_projection.error());
  auto answer_projection = project_rich_document(answer);
  if (!answer_projection) return std::unexpected(answer_projection.error());
  if (auto valid = check_caller_text(question_text, "question"); !valid) return std::unexpected(valid.error());
  if (auto valid = check_caller_text(answer_text, "answer"); !valid) return std::unexpected(valid.error());
  if (auto valid = require_rich_document_root(question_projection->document); !valid) return std::unexpected(valid.error());
  if (auto valid = require_rich_document_root(answer_projection->document); !valid) return std::unexpected(valid.error());
  if (auto valid = validate_answer_checklists(question_projection->document, answer_projection->document); !valid) {
    return std::unexpected(valid.error());
  }
  // The projection's compact size follows from the stored document's and the atoms replaced.
  const auto projection_too_large = [](const ProjectedRichDocument& projection, const std::string& stored) {
    return static_cast<std::int64_t>(stored.size()) + projection.size_change > 1'000'000;
  };
  if (projection_too_large(*question_projection, question_json->serialised) ||
      projection_too_large(*answer_projection, answer_json->serialised)) {
    return fail("card_content_too_large", "Each side of a flashcard must be smaller than 1 MB before images.");
  }
  auto derived_question = side_plain_text(question_projection->document, "question");
  if (!derived_question) return std::unexpected(derived_question.error());
  auto derived_answer = side_plain_text(answer_projection->document, "answer");
  if (!derived_answer) return std::unexpected(derived_answer.error());
  std::set<std::string> question_images;
  std::set<std::string> answer_images;
  if (auto valid = collect_rich_document_assets(question_projection->document, question_images); !valid) {
    return std::unexpected(valid.error());
  }
  if (auto valid = collect_rich_document_assets(answer_projection->document, answer_images); !valid) {
    return std::unexpected(valid.error());
  }
  if (derived_question->empty() && question_images.empty()) {
    return fail("empty_card_front", "Add text or an image to the question side.");
  }
  if (derived_answer->empty() && answer_images.empty()) {
    return fail("empty_card_back", "Add text or an image to the answer side.");
  }
  if (question_json->asset_failure) return std::unexpected(std::move(*question_json->asset_failure));
  if (answer_json->asset_failure) return std::unexpected(std::move(*answer_json->asset_failure));
  sides.question_json = std::move(question_json->serialised);
  sides.answer_json = std::move(answer_json->serialised);
  sides.question_text = std::move(*derived_question);
  sides.answer_text = std::move(*derived_answer);
  sides.question_assets = std::move(question_json->assets);
  sides.answer_assets = std::move(answer_json->assets);
  return sides;
}

}  // namespace tamrel::cards
