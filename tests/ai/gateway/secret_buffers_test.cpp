// Secret buffers leave nothing behind: this binary replaces the global allocation functions
// with ones that, while a scan is on, search every block the program releases for the sentinel
// key. A SecretText and a SecretBytes that grew, shrank and were moved release no byte of it
// (a plain std::string does, which shows the hook works), and the header list of a sent Claude
// request is wiped before it is freed.
#include <gtest/gtest.h>
#include <curl/curl.h>
#include <malloc.h>
#include <string.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "ai/gateway/client.h"
#include "base/secret.h"
#include "provider_server.h"

namespace {

std::atomic<bool> scanning{false};
std::atomic<int> blocks_with_secret{0};
constexpr char kNeedle[] = "tamrel-sentinel-4242";

void scan_released(void* block) noexcept {
  if (block == nullptr || !scanning.load(std::memory_order_relaxed)) return;
  const std::size_t size = malloc_usable_size(block);
  if (memmem(block, size, kNeedle, sizeof(kNeedle) - 1) != nullptr) blocks_with_secret.fetch_add(1);
}

}  // namespace

void* operator new(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* block) noexcept {
  scan_released(block);
  std::free(block);
}
void operator delete[](void* block) noexcept { operator delete(block); }
void operator delete(void* block, std::size_t) noexcept { operator delete(block); }
void operator delete[](void* block, std::size_t) noexcept { operator delete(block); }

namespace tamrel {
namespace {

constexpr std::string_view kKey = "sk-tamrel-sentinel-4242";

class SecretBuffers : public testing::ProviderServer {};

// Counts the released blocks that held the key while `work` runs.
template <class Work>
int released_with_secret(Work&& work) {
  blocks_with_secret = 0;
  scanning = true;
  work();
  scanning = false;
  return blocks_with_secret.load();
}

TEST_F(SecretBuffers, GrownShrunkAndMovedSecretsReleaseNoCopy) {
  EXPECT_GT(released_with_secret([] {
              std::string plain(kKey);
              plain.append(200, 'x');  // reallocates, freeing the old copy as it was
            }),
            0);
  EXPECT_EQ(released_with_secret([] {
              SecretText text(kKey);
              text.append(std::string(300, 'x'));
              text.append(std::string(3000, 'y'));
              SecretText copy = text;
              SecretText moved = std::move(text);
              moved = copy;
              copy.truncate(4);
              copy.append(kKey);
              SecretBytes bytes = SecretBytes::take(std::move(moved));
              SecretBytes other = SecretBytes::copy_of(kKey);
              other = std::move(bytes);
              std::string buffer;
              buffer.reserve(200);
              buffer.append(kKey);
              buffer.append(std::string(100, 'z'));
              SecretBytes taken = SecretBytes::take(std::move(buffer));
              SecretBytes last(std::move(taken));
            }),
            0);
}

TEST_F(SecretBuffers, TheHeaderListOfASentClaudeRequestIsWipedBeforeItIsFreed) {
  script("POST", "/v1/messages", json::Object{{"status", 200}, {"body", "{}"}});
  std::vector<bool> entries_zeroed;
  AiHttpClient::set_header_list_release_observer([&](const curl_slist* list) {
    for (const curl_slist* entry = list; entry != nullptr; entry = entry->next) entries_zeroed.push_back(entry->data[0] == '\0');
  });
  const int found = released_with_secret([&] {
    ProviderJsonRequest request;
    request.client = plain_client();
    request.method = "POST";
    request.url = url("/v1/messages");
    request.credential = ProviderCredential{kKey, ProviderAuthStyle::anthropic_key};
    request.body = json::Value(json::Object{{"model", "m"}});
    request.timeout_ms = 5000;
    request.response_limit = 1 << 20;
    EXPECT_TRUE(send_provider_json_request(request).has_value());
  });
  AiHttpClient::set_header_list_release_observer(nullptr);
  EXPECT_EQ(found, 0);
  ASSERT_GE(entries_zeroed.size(), 4U);
  for (const bool zeroed : entries_zeroed) EXPECT_TRUE(zeroed);
  ASSERT_EQ(requests().size(), 1U);
  EXPECT_EQ(*requests()[0].header("x-api-key"), kKey);
}

}  // namespace
}  // namespace tamrel
