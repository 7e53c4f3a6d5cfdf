// Superscript and subscript folding of PDF words. Text taken from a PDF page loses the raised
// and lowered position of small characters (x² arrives as "x2", H₂O as "H2O"); from the page's
// positioned characters, in text order, build_superscript_replacements derives a table that
// maps each such word as plain text to the same word with its raised digits and signs written
// as Unicode superscript characters and its lowered ones as subscript characters. The native
// PDF text path applies the table to the page's extracted text.
//
// Words are the runs between white space and the separators that extraction inserted; a run of
// small characters that follows a word across inserted separators only (a tail such as the "2"
// of "x 2" when the page drew no space) joins that word. Within a word, a character at most
// 0.85 of the word's largest size is folded when its baseline lies at least 0.15 of that size
// above the first full-size character (superscript) or at least 0.03 below it (subscript).
// A plain word folded two different ways on one page gets no entry, nor does a word that
// folding leaves unchanged.
//
// Pure functions of their arguments; any thread.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace tamrel::pdf {

// Where the page draws a character: its effective font size (the font size times the vertical
// scale of its text matrix) and the vertical position of its origin, growing upwards.
struct CharacterGeometry {
  double size = 0;
  double baseline = 0;
  friend bool operator==(const CharacterGeometry&, const CharacterGeometry&) = default;
};

// One character of a page in text order. Characters that text extraction inserted (the spaces
// and line breaks it generated) have no geometry. The caller leaves out code points that are
// not Unicode scalar values.
struct PositionedCharacter {
  char32_t code_point = 0;
  std::optional<CharacterGeometry> geometry;
};

// Plain word → folded word, ordered by the keys' UTF-8 bytes.
using SuperscriptReplacements = std::map<std::string, std::string>;

// The replacement table of one page; empty when nothing folds. Never fails: NaN and infinite
// sizes or baselines simply fold nothing. Linear in the number of characters, with a
// logarithmic table lookup per folded word.
SuperscriptReplacements build_superscript_replacements(std::span<const PositionedCharacter> characters);

// Each character's geometry in order, or none as soon as one character has none.
std::optional<std::vector<CharacterGeometry>> collect_character_geometry(
    std::span<const PositionedCharacter> characters);

// Removes the entries whose key is among `conflicting` and those whose folded text equals
// their key.
void prune_replacements(SuperscriptReplacements& table, const std::set<std::string, std::less<>>& conflicting);

}  // namespace tamrel::pdf
