#include "document_canonical/semantic_windows.h"

#include <algorithm>
#include <array>
#include <limits>
#include <tuple>

#include "base/json/number_format.h"
#include "base/utf8.h"
#include "document_canonical/field_checks.h"
#include "document_canonical/text_cleaning.h"
#include "document_canonical/unicode_text.h"

namespace tamrel::document_canonical {
namespace {

using UnitSet = std::vector<std::int64_t>;  // ascending, without repeats

constexpr std::size_t max_heading_label_characters = 180;
constexpr std::uint64_t cost_per_visual_asset = 700;
constexpr std::string_view heading_separators[] = {" > ", " \u203A ", " :: ", " / ", " | "};

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  std::uint64_t sum = 0;
  return __builtin_add_overflow(a, b, &sum) ? UINT64_MAX : sum;
}

std::uint64_t saturating_multiply(std::uint64_t a, std::uint64_t b) {
  std::uint64_t product = 0;
  return __builtin_mul_overflow(a, b, &product) ? UINT64_MAX : product;
}

std::uint64_t ceil_divide(std::uint64_t value, std::uint64_t divisor) {
  return value / divisor + (value % divisor != 0 ? 1 : 0);
}

std::uint64_t clamp_to(std::uint64_t value, std::uint64_t low, std::uint64_t high) {
  return std::max(low, std::min(value, high));
}

std::int64_t as_signed_index(std::uint64_t index) {
  return static_cast<std::int64_t>(std::min<std::uint64_t>(index, std::numeric_limits<std::int64_t>::max()));
}

// Extra cost of the block types that are expensive for a model to read.
std::uint64_t element_type_cost(std::string_view type) {
  if (type == "table" || type == "equation" || type == "key_value") return 600;
  if (type == "image" || type == "code_block" || type == "image_description") return 450;
  if (type == "endnote" || type == "footnote" || type == "list_item") return 120;
  return 0;
}

void insert_unit(UnitSet& units, std::int64_t unit) {
  if (units.empty() || units.back() < unit) {
    units.push_back(unit);
    return;
  }
  const auto at = std::lower_bound(units.begin(), units.end(), unit);
  if (at == units.end() || *at != unit) units.insert(at, unit);
}

bool contains_unit(const UnitSet& units, std::int64_t unit) {
  return std::binary_search(units.begin(), units.end(), unit);
}

// How many distinct numbers `units` would hold with `more` added.
std::size_t units_after_adding(const UnitSet& units, std::span<const std::int64_t> more) {
  if (more.size() <= 8) {
    // The common case of a few units needs no scratch set; numbers beyond the last are new.
    std::size_t added = 0;
    for (std::size_t k = 0; k < more.size(); ++k) {
      const std::int64_t unit = more[k];
      if (!units.empty() && unit <= units.back() && contains_unit(units, unit)) continue;
      if (std::find(more.begin(), more.begin() + static_cast<std::ptrdiff_t>(k), unit) ==
          more.begin() + static_cast<std::ptrdiff_t>(k)) {
        ++added;
      }
    }
    return units.size() + added;
  }
  UnitSet fresh;
  for (const std::int64_t unit : more) {
    if (!contains_unit(units, unit)) insert_unit(fresh, unit);
  }
  return units.size() + fresh.size();
}

// Trims White_Space at both ends (the same set as utf8::trim_white_space, read from the table
// here because every piece is trimmed).
std::string_view trim(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const std::size_t end = next_character_end(text, begin);
    if (!is_white_space(character_value(text, begin, end))) break;
    begin = end;
  }
  std::size_t end = text.size();
  while (end > begin) {
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    if (!is_white_space(character_value(text, start, end))) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

constexpr std::array<bool, 256> markup_special = [] {
  std::array<bool, 256> special{};
  special['&'] = special['"'] = special['<'] = special['>'] = true;
  return special;
}();

void append_escaped(std::string& out, std::string_view text) {
  std::size_t plain = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (!markup_special[static_cast<unsigned char>(c)]) continue;
    out.append(text.substr(plain, i - plain));
    out.append(c == '&' ? "&amp;" : c == '"' ? "&quot;" : c == '<' ? "&lt;" : "&gt;");
    plain = i + 1;
  }
  out.append(text.substr(plain));
}

void append_number(std::string& out, std::uint64_t value) { json::append_u64(out, value); }
void append_number(std::string& out, std::int64_t value) { json::append_i64(out, value); }

// What the planner knows about one chunk.
struct ChunkFacts {
  std::uint64_t characters = 0;
  std::uint64_t tokens = 0;
};

struct Section {
  std::size_t first = 0;
  std::size_t end = 0;
  std::string title;
  std::optional<std::string> label;  // the title as a locator's section label
};

struct Piece {
  std::size_t chunk = 0;       // position in the chunk list
  std::string_view text;       // trimmed, a view into the chunk's full text
  std::size_t unit_begin = 0;  // range of positions in the chunk's unit list
  std::size_t unit_end = 0;
  std::uint64_t number = 0;  // k
  std::uint64_t count = 1;   // n
  std::uint64_t tokens = 1;
  std::uint64_t cost = 1;
};

std::optional<std::string> heading_label_of(const std::optional<std::string>& heading_context) {
  if (!heading_context || !has_non_white_space(*heading_context)) return std::nullopt;
  std::string_view rest = *heading_context;
  std::string_view line;
  while (true) {
    const std::size_t end = rest.find('\n');
    line = rest.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (has_non_white_space(line) || end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  std::string_view candidate = trim(line);
  for (const std::string_view separator : heading_separators) {
    const std::size_t at = line.find(separator);
    if (at != std::string_view::npos && has_non_white_space(line.substr(0, at))) {
      candidate = trim(line.substr(0, at));
      break;
    }
  }
  const std::string_view label = trim(utf8::prefix_scalars(candidate, max_heading_label_characters));
  if (label.empty()) return std::nullopt;
  return std::string(label);
}

ChunkFacts facts_of(const SemanticChunkSource& chunk) {
  ChunkFacts facts;
  facts.characters = count_characters(chunk.full_text);
  facts.tokens = std::max<std::uint64_t>({ceil_divide(facts.characters, 4), chunk.token_estimate, 1});
  return facts;
}

// The heading label shared by every chunk of [first, end), else "Source units a–b". Neighbouring
// chunks usually carry the same heading context, whose label is worked out once.
std::string section_title(std::span<const SemanticChunkSource> chunks, std::size_t first, std::size_t end,
                          const UnitSet& units) {
  const std::optional<std::string> label = heading_label_of(chunks[first].heading_context);
  bool shared = label.has_value();
  for (std::size_t i = first + 1; shared && i < end; ++i) {
    if (chunks[i].heading_context != chunks[i - 1].heading_context) {
      shared = heading_label_of(chunks[i].heading_context) == label;
    }
  }
  if (shared) return *label;
  std::string title = "Source units ";
  append_number(title, units.empty() ? std::int64_t{1} : units.front());
  title.append("\u2013");
  append_number(title, units.empty() ? std::int64_t{1} : units.back());
  return title;
}

// The section that starts at `first`. Facts are worked out as chunks are first looked at, so
// that a section's chunks are still in cache when its windows are written.
Section next_section(std::span<const SemanticChunkSource> chunks, std::vector<ChunkFacts>& facts, std::size_t first,
                     const SourceWindowBudget& budget, UnitSet& units) {
  units.clear();
  std::uint64_t tokens = 0;
  std::size_t end = first;
  while (end < chunks.size()) {
    if (facts.size() == end) facts.push_back(facts_of(chunks[end]));
    const std::span<const std::int64_t> chunk_units = chunks[end].source_locator.unit_numbers;
    if (end > first) {
      const std::uint64_t tokens_after = saturating_add(tokens, facts[end].tokens);
      const bool fits = tokens_after <= budget.window_max_tokens && tokens < budget.window_target_tokens &&
                        units_after_adding(units, chunk_units) <= budget.window_max_units &&
                        units.size() < budget.window_target_units;
      if (!fits) break;
    }
    tokens = saturating_add(tokens, facts[end].tokens);
    for (const std::int64_t unit : chunk_units) insert_unit(units, unit);
    ++end;
  }
  Section section{first, end, section_title(chunks, first, end, units), std::nullopt};
  std::string label = clean_bounded_text(section.title, max_section_label_characters);
  if (!label.empty()) section.label = std::move(label);
  return section;
}

// Walks a text character by character; positions count characters as count_characters does.
class CharacterCursor {
 public:
  explicit CharacterCursor(std::string_view text) : text_(text) {}

  [[nodiscard]] std::size_t byte() const { return byte_; }
  void advance_to(std::uint64_t position) {
    if (position > position_) byte_ = skip_characters(text_, byte_, position - position_, position_);
  }
  void back_one() {
    --byte_;
    while (byte_ > 0 && (static_cast<unsigned char>(text_[byte_]) & 0xC0) == 0x80) --byte_;
    --position_;
  }
  // Whether the character at the cursor is white space; its end is stored in `end`.
  bool at_white_space(std::size_t& end) const {
    end = next_character_end(text_, byte_);
    return is_white_space(character_value(text_, byte_, end));
  }
  void skip_white_space(std::uint64_t length) {
    std::size_t end = 0;
    while (position_ < length && byte_ < text_.size() && at_white_space(end)) {
      byte_ = end;
      ++position_;
    }
  }
  void jump(std::uint64_t position, std::size_t byte) {
    position_ = position;
    byte_ = byte;
  }
  [[nodiscard]] std::uint64_t position() const { return position_; }

 private:
  std::string_view text_;
  std::uint64_t position_ = 0;
  std::size_t byte_ = 0;
};

// The end (as character position and byte offset) of piece k of the n a text of `length`
// characters is cut into, the piece starting at the cursor.
std::pair<std::uint64_t, std::size_t> cut_end(CharacterCursor cursor, std::uint64_t length, std::uint64_t k,
                                              std::uint64_t n) {
  const std::uint64_t start = cursor.position();
  const std::uint64_t remaining_pieces = n - k;
  const std::uint64_t remaining = length - start;
  const std::uint64_t quotient = remaining / remaining_pieces;
  const std::uint64_t ideal = start + ceil_divide(remaining, remaining_pieces);
  const std::uint64_t slack = std::max<std::uint64_t>(quotient / 4, 32);
  const std::uint64_t low = std::max(ideal > slack ? ideal - slack : 0, start + 1);
  const std::uint64_t high = std::min(saturating_add(ideal, slack), length - 1);
  const std::uint64_t middle = std::min(ideal, high);
  cursor.advance_to(middle);
  const std::size_t middle_byte = cursor.byte();
  std::optional<std::pair<std::uint64_t, std::size_t>> cut;
  if (low <= high) {
    std::size_t end = 0;
    // From the middle back to the low end...
    for (std::uint64_t position = middle; position >= low; --position) {
      if (cursor.at_white_space(end)) {
        cut = {position + 1, end};
        break;
      }
      if (position == low) break;
      cursor.back_one();
    }
    // ...then forward from the middle to the high end.
    if (!cut) {
      cursor.jump(middle, middle_byte);
      for (std::uint64_t position = middle + 1; position <= high; ++position) {
        cursor.advance_to(position);
        if (cursor.at_white_space(end)) {
          cut = {position + 1, end};
          break;
        }
      }
    }
  }
  if (!cut) {
    cursor.jump(middle, middle_byte);
    cursor.advance_to(ideal);
    cut = {cursor.position(), cursor.byte()};
  }
  if (cut->first > length) cut->first = length;
  return *cut;
}

void add_piece_sizes(Piece& piece, std::uint64_t chunk_tokens, std::uint64_t chunk_cost, std::uint64_t characters,
                     const SourceWindowBudget& budget) {
  const std::uint64_t tokens = std::max(ceil_divide(characters, 4), ceil_divide(chunk_tokens, piece.count));
  piece.tokens = clamp_to(tokens, 1, budget.partition_max_tokens);
  piece.cost = clamp_to(ceil_divide(chunk_cost, piece.count), 1, budget.partition_max_tokens);
}

void set_piece_units(Piece& piece, std::size_t unit_count) {
  if (unit_count == 0) return;
  const auto k = static_cast<unsigned __int128>(piece.number);
  const auto n = static_cast<unsigned __int128>(piece.count);
  const auto m = static_cast<unsigned __int128>(unit_count);
  const auto begin = static_cast<std::size_t>(k * m / n);
  const auto end = static_cast<std::size_t>(std::min<unsigned __int128>(((k + 1) * m + n - 1) / n, m));
  if (begin < end) {
    piece.unit_begin = begin;
    piece.unit_end = end;
  } else {
    piece.unit_begin = std::min(begin, unit_count - 1);
    piece.unit_end = piece.unit_begin + 1;
  }
}

// The piece text and its character count: text[begin, end) of `characters` characters, trimmed.
std::pair<std::string_view, std::uint64_t> trimmed_piece(std::string_view text, std::size_t begin, std::size_t end,
                                                         std::uint64_t characters) {
  const std::string_view raw = text.substr(begin, end - begin);
  const std::string_view trimmed = trim(raw);
  if (trimmed.size() == raw.size()) return {trimmed, characters};
  const std::size_t lead = static_cast<std::size_t>(trimmed.data() - raw.data());
  const std::uint64_t removed =
      count_characters(raw.substr(0, lead)) + count_characters(raw.substr(lead + trimmed.size()));
  return {trimmed, characters - std::min(characters, removed)};
}

void cut_chunk(const SemanticChunkSource& chunk, std::size_t position, const ChunkFacts& facts,
               const SourceWindowBudget& budget, std::vector<Piece>& pieces) {
  const std::uint64_t tokens = facts.tokens;
  std::uint64_t extra = 0;
  for (const std::string& type : chunk.element_types) extra = saturating_add(extra, element_type_cost(type));
  const std::uint64_t asset_cost = saturating_multiply(cost_per_visual_asset, chunk.source_locator.asset_ids.size());
  const std::uint64_t cost = saturating_add(saturating_add(extra, asset_cost), tokens);
  const std::uint64_t length = facts.characters;
  const std::size_t unit_count = chunk.source_locator.unit_numbers.size();
  // A stored token estimate is not bounded by anything; pieces beyond the text's length would
  // be empty, so the token share of the count is capped at the character count.
  const std::uint64_t by_tokens =
      std::min(ceil_divide(tokens, budget.partition_max_tokens), std::max<std::uint64_t>(length, 1));
  const std::uint64_t n = std::max(by_tokens, ceil_divide(unit_count, budget.partition_max_units));
  const std::string_view text = chunk.full_text;

  if (n < 2) {
    Piece piece;
    piece.chunk = position;
    const auto [trimmed, characters] = trimmed_piece(text, 0, text.size(), length);
    piece.text = trimmed;
    piece.unit_begin = 0;
    piece.unit_end = unit_count;
    add_piece_sizes(piece, tokens, cost, characters, budget);
    pieces.push_back(piece);
    return;
  }

  CharacterCursor cursor(text);
  for (std::uint64_t k = 0; k < n; ++k) {
    Piece piece;
    piece.chunk = position;
    piece.number = k;
    piece.count = n;
    std::uint64_t characters = 0;
    const std::uint64_t start = cursor.position();
    if (start < length) {
      if (k == n - 1) {
        std::tie(piece.text, characters) = trimmed_piece(text, cursor.byte(), text.size(), length - start);
        cursor.jump(length, text.size());
      } else {
        auto [end, end_byte] = cut_end(cursor, length, k, n);
        if (end <= start) {
          cursor.advance_to(start + 1);
          end = cursor.position();
          end_byte = cursor.byte();
        }
        std::tie(piece.text, characters) = trimmed_piece(text, cursor.byte(), end_byte, end - start);
        cursor.jump(end, end_byte);
        cursor.skip_white_space(length);
      }
    }
    set_piece_units(piece, unit_count);
    add_piece_sizes(piece, tokens, cost, characters, budget);
    pieces.push_back(piece);
  }
}

void append_unit_runs(std::string& out, const UnitSet& units) {
  for (std::size_t i = 0; i < units.size();) {
    std::size_t j = i;
    while (j + 1 < units.size() && units[j + 1] == units[j] + 1) ++j;
    if (i > 0) out.push_back(',');
    append_number(out, units[i]);
    if (j > i) {
      out.push_back('-');
      append_number(out, units[j]);
    }
    i = j + 1;
  }
}

class WindowWriter {
 public:
  explicit WindowWriter(std::span<const SemanticChunkSource> chunks) : chunks_(chunks) {}

  SemanticSourceWindow write(const Section& section, std::uint64_t section_index, std::span<const Piece> pieces) {
    units_.clear();
    asset_ids_.clear();
    std::uint64_t tokens = 0;
    std::size_t text_bytes = 0;
    for (const Piece& piece : pieces) {
      const SourceLocator& locator = chunks_[piece.chunk].source_locator;
      for (std::size_t u = piece.unit_begin; u < piece.unit_end; ++u) insert_unit(units_, locator.unit_numbers[u]);
      for (const std::string& asset_id : locator.asset_ids) asset_ids_.push_back(asset_id);
      tokens = saturating_add(tokens, piece.tokens);
      const std::optional<std::string>& heading = chunks_[piece.chunk].heading_context;
      text_bytes += piece.text.size() + (heading ? heading->size() : 0) + 160;
    }
    if (units_.empty()) units_.push_back(1);
    std::sort(asset_ids_.begin(), asset_ids_.end());
    asset_ids_.erase(std::unique(asset_ids_.begin(), asset_ids_.end()), asset_ids_.end());

    SemanticSourceWindow window;
    window.text.reserve(text_bytes + section.title.size() + 96);
    std::string& text = window.text;
    text.append("<tamrel-partition index=\"");
    append_number(text, section_index);
    text.append("\" title=\"");
    append_escaped(text, section.title);
    text.append("\" source-units=\"");
    append_unit_runs(text, units_);
    text.append("\">\n");
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      if (i > 0) text.append("\n\n");
      append_piece(text, pieces[i]);
    }
    text.append("\n</tamrel-partition>");

    const SourceUnitKind kind = chunks_[section.first].source_locator.unit_kind;
    window.source_locator = build_locator(kind, section);
    window.title = section.title;
    window.section_index = section_index;
    window.first_chunk_index = as_signed_index(chunks_[pieces.front().chunk].chunk_index);
    window.last_chunk_index = as_signed_index(chunks_[pieces.back().chunk].chunk_index);
    window.page_start = window.source_locator.unit_numbers.front();
    window.page_end = window.source_locator.unit_numbers.back();
    window.token_estimate = tokens;
    return window;
  }

 private:
  void append_piece(std::string& text, const Piece& piece) {
    const SemanticChunkSource& chunk = chunks_[piece.chunk];
    text.append("<tamrel-chunk index=\"");
    append_number(text, chunk.chunk_index);
    text.append("\" source-units=\"");
    for (std::size_t u = piece.unit_begin; u < piece.unit_end; ++u) {
      if (u > piece.unit_begin) text.push_back(',');
      append_number(text, chunk.source_locator.unit_numbers[u]);
    }
    text.push_back('"');
    if (piece.count >= 2) {
      text.append(" segment=\"");
      append_number(text, piece.number + 1);
      text.push_back('/');
      append_number(text, piece.count);
      text.push_back('"');
    }
    text.append(" heading=\"");
    if (chunk.heading_context) {
      append_escaped(text, *chunk.heading_context);
    } else {
      text.append("(no heading)");
    }
    text.append("\" element-types=\"");
    if (chunk.element_types.empty()) text.append("unknown");
    for (std::size_t t = 0; t < chunk.element_types.size(); ++t) {
      if (t > 0) text.push_back(',');
      append_escaped(text, chunk.element_types[t]);
    }
    text.append("\">\n");
    text.append(piece.text);
    text.append("\n</tamrel-chunk>");
  }

  // The partition's locator as normalize_source_locator builds it. The units and identities are
  // already sorted without repeats; when they are also what validation lets through (positive
  // units, at most 256 well-formed identities) normalising would change nothing.
  SourceLocator build_locator(SourceUnitKind kind, const Section& section) {
    SourceLocator locator;
    locator.unit_kind = kind;
    locator.unit_numbers = units_;
    locator.section_label = section.label;
    locator.asset_ids.assign(asset_ids_.begin(), asset_ids_.end());
    const bool already_normal =
        units_.front() >= 1 && locator.asset_ids.size() <= max_locator_assets &&
        std::all_of(locator.asset_ids.begin(), locator.asset_ids.end(),
                    [](const std::string& id) { return validate_document_asset_identity(id).has_value(); });
    if (already_normal) return locator;
    auto normalized = normalize_source_locator(kind, units_, section.title, locator.asset_ids, std::nullopt);
    if (normalized) return std::move(*normalized);
    // Only chunks that never passed validation get here. The window keeps what they claim, so
    // that the window check refuses it instead of the planner inventing a different locator.
    return locator;
  }

  std::span<const SemanticChunkSource> chunks_;
  UnitSet units_;
  std::vector<std::string_view> asset_ids_;
};

// Where the partition after [first, end) begins: at `end`, or earlier so that it repeats the
// last pieces whose sizes first reach the overlap, never more than half of the partition.
std::size_t next_partition_start(std::span<const Piece> pieces, std::size_t first, std::size_t end,
                                 std::uint64_t overlap_tokens) {
  if (overlap_tokens == 0 || end - first < 2) return end;
  const std::size_t middle = first + (end - first + 1) / 2;
  std::size_t j = end - 1;
  std::uint64_t repeated = 0;
  while (true) {
    repeated = saturating_add(repeated, std::max<std::uint64_t>({pieces[j].tokens, pieces[j].cost, 1}));
    if (repeated >= overlap_tokens || j <= middle) break;
    --j;
  }
  return std::max(j, first + 1);
}

}  // namespace

std::string escape_markup_attribute(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  append_escaped(out, text);
  return out;
}

std::optional<std::string> chunk_heading_label(const SemanticChunkSource& chunk) {
  return heading_label_of(chunk.heading_context);
}

std::vector<SemanticSourceWindow> plan_semantic_source_windows(std::span<const SemanticChunkSource> chunks,
                                                               const SourceWindowBudget& budget) {
  std::vector<SemanticSourceWindow> windows;
  if (chunks.empty() || budget.partition_max_tokens == 0 || budget.partition_max_units == 0) return windows;
  std::vector<ChunkFacts> facts;
  facts.reserve(chunks.size());
  WindowWriter writer(chunks);
  std::vector<Piece> pieces;
  UnitSet units;
  for (std::size_t section_index = 0, next = 0; next < chunks.size(); ++section_index) {
    const Section section = next_section(chunks, facts, next, budget, units);
    next = section.end;
    pieces.clear();
    for (std::size_t c = section.first; c < section.end; ++c) cut_chunk(chunks[c], c, facts[c], budget, pieces);

    std::size_t first = 0;
    while (first < pieces.size()) {
      units.clear();
      std::uint64_t tokens = 0;
      std::uint64_t cost = 0;
      std::size_t end = first;
      while (end < pieces.size()) {
        const Piece& piece = pieces[end];
        const std::span<const std::int64_t> piece_units =
            std::span<const std::int64_t>(chunks[piece.chunk].source_locator.unit_numbers)
                .subspan(piece.unit_begin, piece.unit_end - piece.unit_begin);
        if (end > first) {
          const bool fits = saturating_add(tokens, piece.tokens) <= budget.partition_max_tokens &&
                            saturating_add(cost, piece.cost) <= budget.partition_max_tokens &&
                            units_after_adding(units, piece_units) <= budget.partition_max_units;
          if (!fits) break;
        }
        tokens = saturating_add(tokens, piece.tokens);
        cost = saturating_add(cost, piece.cost);
        for (const std::int64_t unit : piece_units) insert_unit(units, unit);
        ++end;
      }
      windows.push_back(
          writer.write(section, section_index, std::span<const Piece>(pieces).subspan(first, end - first)));
      if (end == pieces.size()) break;
      first = next_partition_start(pieces, first, end, budget.overlap_tokens);
    }
  }
  for (std::size_t i = 0; i < windows.size(); ++i) windows[i].window_index = i;
  return windows;
}

}  // namespace tamrel::document_canonical
