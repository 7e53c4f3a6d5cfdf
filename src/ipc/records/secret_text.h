// SecretText: a secret of the learner's, such as the key text of an AI provider, held from the
// moment it is decoded until the credential store takes it. Its bytes are overwritten whenever
// the text is destroyed, moved from or replaced, and it has no text output of its own: no
// stream operator, no formatter, and its JSON encoding is the word "[redacted]". The one way
// to the secret is reveal(), for the code that hands it to the credential store or a request.
// Never log what reveal() returns.
//
// A value type; one thread at a time per object, as for std::string.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/json/codec.h"

namespace tamrel {

class SecretText {
 public:
  SecretText() = default;
  explicit SecretText(std::string_view text) : text_(text) {}
  SecretText(const SecretText& other) : text_(other.text_) {}
  SecretText(SecretText&& other) noexcept;
  SecretText& operator=(const SecretText& other);
  SecretText& operator=(SecretText&& other) noexcept;
  ~SecretText();

  [[nodiscard]] std::string_view reveal() const { return text_; }
  [[nodiscard]] bool empty() const { return text_.empty(); }

  // Compares in time that depends only on the lengths.
  friend bool operator==(const SecretText& a, const SecretText& b);

 private:
  // Overwrites every byte the string owns, then empties it.
  void wipe() noexcept;

  std::string text_;
};

// What the JSON encoding of a secret writes in its place.
inline constexpr std::string_view kRedactedText = "[redacted]";

// Overwrites every byte `text` owns, then empties it (for scratch buffers that held a secret).
void wipe_string(std::string& text) noexcept;

}  // namespace tamrel

// Decoded as a JSON string whose text is taken unchanged; encoded as "[redacted]".
template <>
struct tamrel::json::Codec<tamrel::SecretText> {
  template <class Src>
  static bool decode(Src& s, SecretText& out) {
    Shape shape{};
    if (!s.shape(shape)) return false;
    if (shape != Shape::String) return s.invalid_type("a string");
    std::string scratch;
    std::string_view text;
    const bool read = s.read_string(scratch, text);
    if (read) out = SecretText(text);
    wipe_string(scratch);
    return read;
  }
  static void encode(std::string& out, const SecretText&) { append_string(out, kRedactedText); }
};
