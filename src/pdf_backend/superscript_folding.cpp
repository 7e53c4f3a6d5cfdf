#include "pdf_backend/superscript_folding.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include "base/character_classes.h"
#include "base/utf8.h"

namespace tamrel::pdf {
namespace {

// A character is small when its size is at most this share of the largest size it is compared
// with.
constexpr double kSmallCharacterRatio = 0.85;
// A tail merges only when its baselines lie within this share of the word's largest size.
constexpr double kMergeDistanceRatio = 0.6;
// Relative baseline offsets at or beyond which a small character is raised or lowered.
constexpr double kRaisedThreshold = 0.15;
constexpr double kLoweredThreshold = -0.03;

using unicode::is_alphanumeric;
using unicode::is_white_space;

bool is_trailing_punctuation(char32_t c) {
  switch (c) {
    case U'!':
    case U'"':
    case U'\'':
    case U')':
    case U',':
    case U'.':
    case U':':
    case U';':
    case U'?':
    case U']':
    case U'}':
    case U'\u2019':
    case U'\u201D':
      return true;
    default:
      return false;
  }
}

// The raised and lowered forms of the tail characters; 0 where a character has none (the letter
// n has no subscript form).
struct CharacterForms {
  char32_t superscript = 0;
  char32_t subscript = 0;
};

CharacterForms forms_of(char32_t c) {
  if (c >= U'0' && c <= U'9') {
    constexpr char32_t kRaisedDigits[] = {U'\u2070', U'\u00B9', U'\u00B2', U'\u00B3', U'\u2074',
                                          U'\u2075', U'\u2076', U'\u2077', U'\u2078', U'\u2079'};
    return {kRaisedDigits[c - U'0'], U'\u2080' + (c - U'0')};
  }
  switch (c) {
    case U'(':
      return {U'\u207D', U'\u208D'};
    case U')':
      return {U'\u207E', U'\u208E'};
    case U'+':
      return {U'\u207A', U'\u208A'};
    case U'-':
    case U'\u2013':
    case U'\u2212':
      return {U'\u207B', U'\u208B'};
    case U'=':
      return {U'\u207C', U'\u208C'};
    case U'n':
      return {U'\u207F', 0};
    default:
      return {};
  }
}

// The characters that may merge into the word before them are exactly those with a superscript
// form; every character with a subscript form has one too.
bool is_tail_character(char32_t c) { return forms_of(c).superscript != 0; }

struct Word {
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
  bool joined = false;
};

// Words: the runs of characters between white space and inserted separators. A word is
// joined when a word stands before it and every separator between the two was inserted.
std::vector<Word> split_words(std::span<const PositionedCharacter> characters) {
  std::vector<Word> words;
  bool joined = false;
  std::uint32_t begin = 0;
  const auto count = static_cast<std::uint32_t>(characters.size());
  for (std::uint32_t i = 0; i < count; ++i) {
    const PositionedCharacter& c = characters[i];
    if (!c.geometry || is_white_space(c.code_point)) {
      if (i > begin) {
        words.push_back({begin, i, joined});
        joined = true;
      }
      if (c.geometry) joined = false;
      begin = i + 1;
    }
  }
  if (count > begin) words.push_back({begin, count, joined});
  return words;
}

// Merged words: each is a list of character positions, held in one flat list.
struct MergedWords {
  std::vector<std::uint32_t> positions;
  std::vector<std::uint32_t> starts;  // where each merged word begins in `positions`

  [[nodiscard]] std::size_t size() const { return starts.size(); }
  [[nodiscard]] std::span<const std::uint32_t> word(std::size_t index) const {
    const std::size_t end = index + 1 < starts.size() ? starts[index + 1] : positions.size();
    return std::span<const std::uint32_t>(positions).subspan(starts[index], end - starts[index]);
  }
};

// What a merged word offers a following tail: its largest size, the small-character limit and
// the baseline of its base character.
struct TailAnchor {
  double largest_size = 0;
  double small_limit = 0;
  double base_baseline = 0;
};

// The anchor of `word`; none when no character has a size that is a number, or none is above
// the small limit. Sizes that are NaN never count as the largest.
std::optional<TailAnchor> anchor_of(std::span<const PositionedCharacter> characters,
                                    std::span<const std::uint32_t> word) {
  std::optional<double> largest;
  for (std::uint32_t position : word) {
    const auto& g = characters[position].geometry;
    if (g && !std::isnan(g->size) && (!largest || g->size > *largest)) largest = g->size;
  }
  if (!largest) return std::nullopt;
  const double limit = kSmallCharacterRatio * *largest;
  for (std::uint32_t position : word) {
    const auto& g = characters[position].geometry;
    if (g && g->size > limit) return TailAnchor{*largest, limit, g->baseline};
  }
  return std::nullopt;
}

bool is_tail_of(const TailAnchor& anchor, std::span<const PositionedCharacter> tail) {
  for (const PositionedCharacter& c : tail) {
    if (!c.geometry || !(c.geometry->size <= anchor.small_limit) ||
        !(std::fabs(c.geometry->baseline - anchor.base_baseline) <= kMergeDistanceRatio * anchor.largest_size) ||
        !is_tail_character(c.code_point)) {
      return false;
    }
  }
  return true;
}

// Tails: a joined word made only of small tail characters near the previous word's base joins
// it. A merge adds only characters at or below the small limit, so the previous word's anchor
// stays what it was; it is computed once per merged word, which keeps a long run of tails linear.
MergedWords merge_tails(std::span<const PositionedCharacter> characters, const std::vector<Word>& words) {
  MergedWords merged;
  merged.positions.reserve(characters.size());
  merged.starts.reserve(words.size());
  std::optional<TailAnchor> last_anchor;
  bool last_anchor_known = false;
  for (const Word& w : words) {
    if (merged.size() > 0 && w.joined) {
      if (!last_anchor_known) {
        last_anchor = anchor_of(characters, merged.word(merged.size() - 1));
        last_anchor_known = true;
      }
      if (last_anchor && is_tail_of(*last_anchor, characters.subspan(w.begin, w.end - w.begin))) {
        for (std::uint32_t i = w.begin; i < w.end; ++i) merged.positions.push_back(i);
        continue;
      }
    }
    merged.starts.push_back(static_cast<std::uint32_t>(merged.positions.size()));
    for (std::uint32_t i = w.begin; i < w.end; ++i) merged.positions.push_back(i);
    last_anchor_known = false;
  }
  return merged;
}

// The core of a merged word: what lies between the stripped lead (characters that are not
// alphanumeric) and the trailing punctuation; empty when the word is skipped.
std::span<const std::uint32_t> core_of(std::span<const PositionedCharacter> characters,
                                       std::span<const std::uint32_t> word) {
  std::size_t lead = 0;
  while (lead < word.size() && !is_alphanumeric(characters[word[lead]].code_point)) ++lead;
  if (lead == word.size()) return {};
  std::size_t end = word.size();
  while (end > lead && is_trailing_punctuation(characters[word[end - 1]].code_point)) --end;
  if (end <= lead) return {};
  return word.subspan(lead, end - lead);
}

// Folding one core: how each character is written (0 unchanged, or its superscript or
// subscript form).
class WordFolding {
 public:
  // False when the word is skipped: a character without geometry, no positive largest size,
  // or no character above the small limit.
  bool decide(std::span<const PositionedCharacter> characters, std::span<const std::uint32_t> core) {
    forms_.clear();
    changed_ = false;
    const auto geometry = [&](std::size_t i) -> const CharacterGeometry& { return *characters[core[i]].geometry; };
    double largest = 0;
    for (std::uint32_t position : core) {
      const auto& g = characters[position].geometry;
      if (!g) return false;
      if (g->size > largest) largest = g->size;
    }
    if (!(largest > 0)) return false;
    const double limit = kSmallCharacterRatio * largest;
    std::size_t base = core.size();
    for (std::size_t i = 0; i < core.size(); ++i) {
      if (geometry(i).size > limit) {
        base = i;
        break;
      }
    }
    if (base == core.size()) return false;
    for (std::size_t i = 0; i < core.size(); ++i) {
      char32_t form = 0;
      if (geometry(i).size <= limit) {
        const double offset = (geometry(i).baseline - geometry(base).baseline) / largest;
        const char32_t c = characters[core[i]].code_point;
        if (offset >= kRaisedThreshold) {
          form = forms_of(c).superscript;
        } else if (offset <= kLoweredThreshold) {
          form = forms_of(c).subscript;
        }
      }
      changed_ = changed_ || form != 0;
      forms_.push_back(form);
    }
    return true;
  }

  [[nodiscard]] bool changed() const { return changed_; }

  void write(std::span<const PositionedCharacter> characters, std::span<const std::uint32_t> core,
             std::string& plain, std::string& folded) const {
    plain.clear();
    folded.clear();
    for (std::size_t i = 0; i < core.size(); ++i) {
      const char32_t c = characters[core[i]].code_point;
      utf8::append_scalar(plain, c);
      utf8::append_scalar(folded, forms_[i] != 0 ? forms_[i] : c);
    }
  }

 private:
  std::vector<char32_t> forms_;
  bool changed_ = false;
};

void write_plain(std::span<const PositionedCharacter> characters, std::span<const std::uint32_t> core,
                 std::string& out) {
  out.clear();
  for (std::uint32_t position : core) utf8::append_scalar(out, characters[position].code_point);
}

}  // namespace

std::optional<std::vector<CharacterGeometry>> collect_character_geometry(
    std::span<const PositionedCharacter> characters) {
  std::vector<CharacterGeometry> geometry;
  geometry.reserve(characters.size());
  for (const PositionedCharacter& c : characters) {
    if (!c.geometry) return std::nullopt;
    geometry.push_back(*c.geometry);
  }
  return geometry;
}

void prune_replacements(SuperscriptReplacements& table, const std::set<std::string, std::less<>>& conflicting) {
  for (auto it = table.begin(); it != table.end();) {
    if (it->first == it->second || conflicting.contains(it->first)) {
      it = table.erase(it);
    } else {
      ++it;
    }
  }
}

// Only the words that folding changes enter the table. A word that folds to itself would be
// pruned at the end anyway; it matters only where the same plain word folds into something
// else elsewhere on the page, which makes that word conflicting. So unchanged words that hold
// a character with a form (the only ones that can equal a changed word) are remembered and
// checked against the table once every word is folded: the result is the same as inserting
// every word, without building the text of every plain word.
SuperscriptReplacements build_superscript_replacements(std::span<const PositionedCharacter> characters) {
  // Positions are held in 32 bits; a page beyond that is read up to the limit.
  constexpr std::size_t kMaxCharacters = std::numeric_limits<std::uint32_t>::max() - 1;
  if (characters.size() > kMaxCharacters) characters = characters.first(kMaxCharacters);
  const MergedWords merged = merge_tails(characters, split_words(characters));

  SuperscriptReplacements table;
  std::set<std::string, std::less<>> conflicting;
  std::vector<std::span<const std::uint32_t>> unchanged_cores;
  WordFolding folding;
  std::string plain;
  std::string folded;
  for (std::size_t index = 0; index < merged.size(); ++index) {
    const auto core = core_of(characters, merged.word(index));
    if (core.empty() || !folding.decide(characters, core)) continue;
    if (!folding.changed()) {
      for (std::uint32_t position : core) {
        if (is_tail_character(characters[position].code_point)) {
          unchanged_cores.push_back(core);
          break;
        }
      }
      continue;
    }
    folding.write(characters, core, plain, folded);
    auto [entry, inserted] = table.try_emplace(plain, folded);
    if (!inserted && entry->second != folded) conflicting.insert(plain);
  }
  if (!table.empty()) {
    for (const auto& core : unchanged_cores) {
      write_plain(characters, core, plain);
      if (table.contains(plain)) conflicting.insert(plain);
    }
  }
  prune_replacements(table, conflicting);
  return table;
}

}  // namespace tamrel::pdf
