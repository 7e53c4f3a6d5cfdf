// Secrets held in memory: key texts of AI providers from the moment they are decoded until a
// request or the credential store takes them.
//
// Both types overwrite every byte their buffer owns (the whole capacity, not only the current
// size) with OPENSSL_cleanse whenever the value is destroyed, moved from, replaced, or grows
// past its capacity, so no released allocation keeps a copy. Neither has a text output of its
// own: no stream operator, no formatter, and the JSON encoding of SecretText is "[redacted]".
// The one way to the secret is reveal() / view(), for the code that hands it to the credential
// store or to a request header. Never log what they return.
//
// SecretText is copyable (credential records are); SecretBytes is move-only and is built only
// by taking over a buffer the caller no longer uses (the buffer is wiped as it is taken), or
// from a view whose owner the caller wipes itself.
//
// Value types; one thread at a time per object, as for std::string.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/json/codec.h"

namespace tamrel {

// Overwrites every byte `text` owns (its whole capacity), then empties it. For scratch buffers
// that held a secret.
void wipe_string(std::string& text) noexcept;

// Appends `bytes` to `target`; when the append needs a larger buffer, the secret is moved into
// a new buffer by hand and the old one wiped before it is released.
void append_secret(std::string& target, std::string_view bytes);

class SecretText {
 public:
  SecretText() = default;
  // Copies `text`; the caller keeps wiping the source it owns.
  explicit SecretText(std::string_view text) { append_secret(text_, text); }
  SecretText(const SecretText& other) : SecretText(other.reveal()) {}
  SecretText(SecretText&& other) noexcept;
  SecretText& operator=(const SecretText& other);
  SecretText& operator=(SecretText&& other) noexcept;
  ~SecretText();

  [[nodiscard]] std::string_view reveal() const { return text_; }
  [[nodiscard]] bool empty() const { return text_.empty(); }
  [[nodiscard]] std::size_t size() const { return text_.size(); }

  // Appends to the secret (for buffers that build a header line); never leaves an unwiped copy.
  void append(std::string_view bytes) { append_secret(text_, bytes); }
  // Shortens the secret to `size` bytes, wiping what is cut off.
  void truncate(std::size_t size) noexcept;

  // Compares in time that depends only on the lengths.
  friend bool operator==(const SecretText& a, const SecretText& b);

 private:
  std::string text_;
};

class SecretBytes {
 public:
  SecretBytes() = default;
  // Takes over `buffer` (wiping whatever the moved-from string still owns).
  static SecretBytes take(std::string&& buffer) noexcept;
  // Takes over a secret text.
  static SecretBytes take(SecretText&& text);
  // Copies `bytes`. The caller owns the source and must wipe it itself.
  static SecretBytes copy_of(std::string_view bytes);

  SecretBytes(SecretBytes&& other) noexcept;
  SecretBytes& operator=(SecretBytes&& other) noexcept;
  SecretBytes(const SecretBytes&) = delete;
  SecretBytes& operator=(const SecretBytes&) = delete;
  ~SecretBytes();

  [[nodiscard]] std::string_view view() const { return bytes_; }
  [[nodiscard]] bool empty() const { return bytes_.empty(); }

 private:
  std::string bytes_;
};

// What the JSON encoding of a secret writes in its place.
inline constexpr std::string_view kRedactedText = "[redacted]";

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
