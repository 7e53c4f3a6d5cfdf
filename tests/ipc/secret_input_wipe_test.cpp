// A request carrying a secret leaves no copy of it in memory it frees: the freed blocks are
// scanned for the key. The binary replaces operator delete to do the scanning, so it holds only
// these tests.
#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "base/json/json.h"
#include "ipc/bridge/invocation.h"
#include "ipc/bridge/secret_inputs.h"

namespace {

constexpr std::string_view kKey = "sk-test-0123456789abcdefghijklmnopqrstuvwxyz";
std::atomic<bool> g_scanning{false};
std::atomic<int> g_freed_with_key{0};

void scan_before_free(void* block) noexcept {
  if (block == nullptr || !g_scanning.load(std::memory_order_relaxed)) return;
  const std::size_t size = malloc_usable_size(block);
  if (memmem(block, size, kKey.data(), kKey.size()) != nullptr) g_freed_with_key.fetch_add(1);
}

}  // namespace

// Allocation and release both go through malloc, so that the scan may look into each block.
void* operator new(std::size_t size) {
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete[](void* block) noexcept { ::operator delete(block); }
void operator delete[](void* block, std::size_t) noexcept { ::operator delete(block); }
void operator delete(void* block) noexcept {
  scan_before_free(block);
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
  scan_before_free(block);
  std::free(block);
}

namespace tamrel {
namespace {

// Copies of the key freed while `body` runs.
template <class Body>
int key_copies_freed_by(Body&& body) {
  g_freed_with_key.store(0);
  g_scanning.store(true);
  body();
  g_scanning.store(false);
  return g_freed_with_key.load();
}

json::Value credential_arguments() {
  return *json::parse(R"({"input":{"operationId":"op-1","profileId":"p-1","revision":1,"credential":")" +
                      std::string(kKey) + R"(","persistence":"session"}})");
}

TEST(Hardening, TheProviderKeyIsWipedFromTheArgumentTreeAndTheRequestText) {
  const auto dropped = [](std::string command) {
    json::Value arguments = credential_arguments();
    return key_copies_freed_by([&] {
      Invocation invocation(std::move(command), std::move(arguments), Responder([](InvokeAnswer) {}));
      Invocation moved = std::move(invocation);  // as the lanes move it
      moved.responder.resolve_json("true");
    });
  };
  // The scan sees the key in an ordinary command's arguments, and none in the credential's.
  EXPECT_GT(dropped("get_settings"), 0);
  EXPECT_EQ(dropped("set_ai_provider_credential"), 0);

  // The request text itself, as the runner and the bridge hold it.
  const std::string line = R"({"id":1,"cmd":"set_ai_provider_credential","args":)" +
                           json::write(credential_arguments()) + "}";
  EXPECT_EQ(key_copies_freed_by([&] {
              std::string held = line;
              ASSERT_TRUE(request_text_names_secret_command(held));
              wipe_string(held);
            }),
            0);
}

TEST(SecretInputs, RequestTextsNameTheCommandOnlyAsAWholeJsonString) {
  const struct {
    std::string_view text;
    bool names;
  } cases[] = {
      {R"({"cmd":"set_ai_provider_credential"})", true},
      {R"({"kind":"invoke","cmd":"set_ai_provider_credential","args":{}})", true},
      {R"({"cmd":"set_ai_provider_credential_draft"})", false},
      {R"({"cmd":"get_settings","note":"about set_ai_provider_credential"})", false},
      {"set_ai_provider_credential", false},
  };
  for (const auto& c : cases) EXPECT_EQ(request_text_names_secret_command(c.text), c.names) << c.text;
  EXPECT_TRUE(command_input_carries_secret("set_ai_provider_credential"));
  EXPECT_FALSE(command_input_carries_secret("clear_ai_provider_credential"));
}

}  // namespace
}  // namespace tamrel
