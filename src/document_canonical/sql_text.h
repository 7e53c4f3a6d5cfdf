// Small text builders that other parts of the application call: closing a sentence before
// generated study text is shown, quoting identifiers for SQL text that reads a library copy, the
// full-text match expression of a free search text, and the numbered placeholders of an IN list.
// None of them touches a database. Pure; any thread.
#pragma once

#include <concepts>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tamrel::document_canonical {

// Appends "." unless the last character is ".", "!" or "?" (an empty text becomes ".").
std::string close_sentence(std::string text);

// Each name with every '"' doubled, the whole in '"': a name cannot end its identifier early.
std::vector<std::string> quote_sql_identifiers(std::span<const std::string> names);

// The words of the text (runs of Unicode letters and digits, "-" and "_"; a word closes at 64
// characters; at most 20 words, the rest of the text is not read), each as an FTS5 string in
// double quotes, joined by " AND ". None when the text holds no word. Ill-formed UTF-8 bytes
// separate words.
std::optional<std::string> fts_match_expression(std::string_view search_text);

// Appends each text to `parameters` as a text value and answers "?N" for each, N being the
// list's length after that text was added, so the numbering continues the parameters already
// bound. Generic over the parameter list, so this module does not depend on the database layer.
template <class ParameterList>
requires requires(ParameterList& list, std::string text) {
  list.push_back(std::move(text));
  { list.size() } -> std::convertible_to<std::size_t>;
}
std::vector<std::string> bind_text_placeholders(std::span<const std::string> texts, ParameterList& parameters) {
  std::vector<std::string> placeholders;
  placeholders.reserve(texts.size());
  for (const std::string& text : texts) {
    parameters.push_back(std::string(text));
    placeholders.push_back("?" + std::to_string(static_cast<std::size_t>(parameters.size())));
  }
  return placeholders;
}

}  // namespace tamrel::document_canonical
