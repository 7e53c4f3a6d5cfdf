#include "ipc/records/secret_text.h"

#include <openssl/crypto.h>

#include <utility>

namespace tamrel {

void wipe_string(std::string& text) noexcept {
  // Growing within the capacity does not reallocate, so this reaches every byte the buffer
  // holds, including what a shorter text left behind.
  text.resize(text.capacity());
  OPENSSL_cleanse(text.data(), text.size());
  text.clear();
}

SecretText::SecretText(SecretText&& other) noexcept : text_(std::move(other.text_)) { other.wipe(); }

SecretText& SecretText::operator=(const SecretText& other) {
  if (this != &other) {
    wipe();
    text_ = other.text_;
  }
  return *this;
}

SecretText& SecretText::operator=(SecretText&& other) noexcept {
  if (this != &other) {
    wipe();
    text_ = std::move(other.text_);
    other.wipe();
  }
  return *this;
}

SecretText::~SecretText() { wipe(); }

void SecretText::wipe() noexcept { wipe_string(text_); }

bool operator==(const SecretText& a, const SecretText& b) {
  return a.text_.size() == b.text_.size() && CRYPTO_memcmp(a.text_.data(), b.text_.data(), a.text_.size()) == 0;
}

}  // namespace tamrel
