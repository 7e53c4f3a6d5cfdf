#include "base/secret.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <utility>

namespace tamrel {

void wipe_string(std::string& text) noexcept {
  // Growing within the capacity does not reallocate, so this reaches every byte the buffer
  // holds, including what a shorter text left behind.
  text.resize(text.capacity());
  OPENSSL_cleanse(text.data(), text.size());
  text.clear();
}

void append_secret(std::string& target, std::string_view bytes) {
  if (target.size() + bytes.size() <= target.capacity()) {
    target.append(bytes);
    return;
  }
  // std::string would copy into the new buffer and free the old one unwiped: grow by hand.
  std::string grown;
  grown.reserve(std::max(target.capacity() * 2, target.size() + bytes.size()));
  grown.append(target);
  grown.append(bytes);
  wipe_string(target);
  target.swap(grown);
  // `grown` now holds the old (wiped, empty) buffer, released unread.
}

SecretText::SecretText(SecretText&& other) noexcept : text_(std::move(other.text_)) { wipe_string(other.text_); }

SecretText& SecretText::operator=(const SecretText& other) {
  if (this != &other) {
    wipe_string(text_);
    append_secret(text_, other.text_);
  }
  return *this;
}

SecretText& SecretText::operator=(SecretText&& other) noexcept {
  if (this != &other) {
    wipe_string(text_);
    text_.swap(other.text_);
    wipe_string(other.text_);
  }
  return *this;
}

SecretText::~SecretText() { wipe_string(text_); }

void SecretText::truncate(std::size_t size) noexcept {
  if (size >= text_.size()) return;
  OPENSSL_cleanse(text_.data() + size, text_.size() - size);
  text_.resize(size);
}

bool operator==(const SecretText& a, const SecretText& b) {
  return a.text_.size() == b.text_.size() && CRYPTO_memcmp(a.text_.data(), b.text_.data(), a.text_.size()) == 0;
}

SecretBytes SecretBytes::take(std::string&& buffer) noexcept {
  SecretBytes secret;
  // A moved string may keep its short-string bytes: swap, then wipe what the caller keeps.
  secret.bytes_.swap(buffer);
  wipe_string(buffer);
  return secret;
}

SecretBytes SecretBytes::take(SecretText&& text) {
  SecretBytes secret = copy_of(text.reveal());
  SecretText wiped = std::move(text);  // leaves `text` wiped; `wiped` wipes on exit
  return secret;
}

SecretBytes SecretBytes::copy_of(std::string_view bytes) {
  SecretBytes secret;
  append_secret(secret.bytes_, bytes);
  return secret;
}

SecretBytes::SecretBytes(SecretBytes&& other) noexcept { bytes_.swap(other.bytes_); }

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
  if (this != &other) {
    wipe_string(bytes_);
    bytes_.swap(other.bytes_);
  }
  return *this;
}

SecretBytes::~SecretBytes() { wipe_string(bytes_); }

}  // namespace tamrel
