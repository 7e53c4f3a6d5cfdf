// UTF-8 text helpers: strict validation, counting and cutting by Unicode scalar values, and
// trimming by the Unicode White_Space property. Text is held as UTF-8 in std::string and
// std::string_view throughout the application; these functions never allocate except
// append_scalar and append_lossy, and returned views point into the argument.
//
// Where input may be ill-formed, every function but append_lossy reads it the way decode_next
// does: a byte that does not start a well-formed sequence is one unit on its own, so counting,
// cutting and trimming agree with each other on any input. All functions are pure; any thread
// may call them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tamrel::utf8 {

// True when `text` is well-formed UTF-8: no overlong forms, no surrogates (U+D800..U+DFFF),
// nothing above U+10FFFF, no truncated sequence.
bool is_valid(std::string_view text);

// Number of scalar values in `text`. Each byte that does not start a well-formed sequence
// counts as one, so the result is the number of decode_next steps needed to consume `text`.
std::size_t count_scalars(std::string_view text);

// Longest prefix of at most `max_bytes` bytes that does not end inside a well-formed sequence.
std::string_view cut_at_boundary(std::string_view text, std::size_t max_bytes);

// Prefix holding the first `max_scalars` scalar values (counted as count_scalars does), or all of
// `text` when it has fewer.
std::string_view prefix_scalars(std::string_view text, std::size_t max_scalars);

// Remove leading and/or trailing characters with the Unicode White_Space property (U+0009..U+000D,
// U+0020, U+0085, U+00A0, U+2028, U+3000, ...). Zero-width characters such as U+200B and U+FEFF
// are not White_Space and stay. An ill-formed byte stops the trimming.
std::string_view trim_white_space(std::string_view text);
std::string_view trim_start(std::string_view text);
std::string_view trim_end(std::string_view text);

// True when `text` consists only of White_Space characters; an empty text counts as such.
bool is_white_space_only(std::string_view text);

// Every run of White_Space characters replaced by one space, none kept at either end: the words
// of `text` joined by single spaces ("" for white space alone). An ill-formed byte is kept as it is.
std::string collapse_white_space(std::string_view text);

// Appends the UTF-8 form of `scalar`. A value that is not a scalar value (a surrogate or above
// U+10FFFF) is written as U+FFFD so that `out` stays well-formed.
void append_scalar(std::string& out, char32_t scalar);

// Appends `text` with each maximal ill-formed subpart (the longest start of a well-formed
// sequence, or one byte that starts none) replaced by one U+FFFD, the Unicode standard's
// recommended substitution, so that `out` gets valid UTF-8 and keeps every well-formed character.
// Returns how many subparts were replaced; 0 means `text` was appended unchanged.
std::size_t append_lossy(std::string& out, std::string_view text);

// Decodes the scalar value starting at `offset` and moves `offset` past it. On an ill-formed
// byte returns nullopt and moves `offset` by one, so a loop over a text always makes progress.
// At or past the end of `text` returns nullopt and leaves `offset` unchanged.
std::optional<char32_t> decode_next(std::string_view text, std::size_t& offset);

}  // namespace tamrel::utf8
