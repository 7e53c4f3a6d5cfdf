#include "base/hash.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <type_traits>
#include <vector>

namespace tamrel {
namespace {

std::string pseudo_random_bytes(std::size_t size, std::uint64_t seed) {
  std::string data(size, '\0');
  std::uint64_t state = seed;
  for (char& byte : data) {
    // splitmix64: cheap, and every byte value appears.
    state += 0x9E3779B97F4A7C15ULL;
    std::uint64_t mixed = state;
    mixed = (mixed ^ (mixed >> 30)) * 0xBF58476D1CE4E5B9ULL;
    mixed = (mixed ^ (mixed >> 27)) * 0x94D049BB133111EBULL;
    byte = static_cast<char>(mixed ^ (mixed >> 31));
  }
  return data;
}

struct KnownDigest {
  const char* name;
  std::string input;
  const char* sha256;
  const char* blake3;
};

std::vector<KnownDigest> known_digests() {
  return {
      {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
       "af1349b9f5f9a1a6a0404dea36dcc9499bcb25c9adc112b7cc9a93cae41f3262"},
      {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
       "6437b3ac38465133ffb63b75273a8db548c558465d79db03fd359c6cd5bd9d85"},
      {"448 bits", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1",
       "c19012cc2aaf0dc3d8e5c45a1b79114d2df42abb2a410bf54be09e891af06ff8"},
      {"one million a", std::string(1'000'000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0",
       "616f575a1b58d4c9797d4217b9730ae5e6eb319d76edef6549b46f4efe31ff8b"},
  };
}

std::span<const std::uint8_t> as_bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(HashVectors, EveryEntryPointGivesTheKnownDigest) {
  for (const KnownDigest& known : known_digests()) {
    EXPECT_EQ(sha256_hex(known.input), known.sha256) << known.name;
    EXPECT_EQ(sha256_hex(as_bytes(known.input)), known.sha256) << known.name;
    EXPECT_EQ(to_hex(sha256(known.input)), known.sha256) << known.name;
    Sha256 sha;
    sha.update(known.input);
    EXPECT_EQ(to_hex(sha.finish()), known.sha256) << known.name;

    EXPECT_EQ(blake3_hex(known.input), known.blake3) << known.name;
    EXPECT_EQ(blake3_hex(as_bytes(known.input)), known.blake3) << known.name;
    EXPECT_EQ(to_hex(blake3(known.input)), known.blake3) << known.name;
    Blake3 blake;
    blake.update(as_bytes(known.input));
    EXPECT_EQ(to_hex(blake.finish()), known.blake3) << known.name;
  }
}

TEST(HashHex, WritesTwoLowerCaseDigitsPerByte) {
  const std::vector<std::uint8_t> bytes = {0x00, 0x0F, 0x10, 0xAB, 0xFF};
  EXPECT_EQ(to_hex(bytes), "000f10abff");
  EXPECT_EQ(to_hex(std::string_view("\x01\xFE\x7F", 3)), "01fe7f");
  EXPECT_EQ(to_hex(std::string_view()), "");
}

template <class Hasher>
class HashStreaming : public ::testing::Test {};

struct Sha256Kind {
  using Hasher = Sha256;
  static std::array<std::uint8_t, 32> one_shot(std::string_view bytes) { return sha256(bytes); }
};
struct Blake3Kind {
  using Hasher = Blake3;
  static std::array<std::uint8_t, 32> one_shot(std::string_view bytes) { return blake3(bytes); }
};

class KindName {
 public:
  template <class T>
  static std::string GetName(int) {
    return std::is_same_v<T, Sha256Kind> ? "Sha256" : "Blake3";
  }
};

using HashKinds = ::testing::Types<Sha256Kind, Blake3Kind>;
TYPED_TEST_SUITE(HashStreaming, HashKinds, KindName);

// Piece sizes straddle the 64-byte blocks of both algorithms, BLAKE3's 1 KiB chunks and the
// many-chunk runs it hashes in parallel, and include empty pieces.
TYPED_TEST(HashStreaming, UnevenPiecesGiveTheOneShotDigest) {
  const std::string data = pseudo_random_bytes(150'000, 7);
  const std::vector<std::size_t> piece_sizes = {1, 0, 63, 64, 65, 1023, 1024, 1025, 17, 16'384, 33'000, 4095};
  typename TypeParam::Hasher hasher;
  std::size_t offset = 0;
  for (std::size_t i = 0; offset < data.size(); ++i) {
    const std::size_t size = std::min(piece_sizes[i % piece_sizes.size()], data.size() - offset);
    hasher.update(std::string_view(data).substr(offset, size));
    offset += size;
  }
  EXPECT_EQ(to_hex(hasher.finish()), to_hex(TypeParam::one_shot(data)));
}

TYPED_TEST(HashStreaming, FinishStartsANewMessage) {
  typename TypeParam::Hasher hasher;
  hasher.update("ab");
  hasher.update("c");
  const auto first = hasher.finish();
  EXPECT_EQ(first, TypeParam::one_shot("abc"));
  hasher.update("abc");
  EXPECT_EQ(hasher.finish(), first);
  EXPECT_EQ(hasher.finish(), TypeParam::one_shot(""));
}

TYPED_TEST(HashStreaming, MoveCarriesTheMessageAndLeavesAnEmptyHasher) {
  typename TypeParam::Hasher source;
  source.update("ab");
  typename TypeParam::Hasher moved(std::move(source));
  moved.update("c");
  EXPECT_EQ(moved.finish(), TypeParam::one_shot("abc"));

  typename TypeParam::Hasher assigned;
  assigned.update("unrelated");
  moved.update("xy");
  assigned = std::move(moved);
  assigned.update("z");
  EXPECT_EQ(assigned.finish(), TypeParam::one_shot("xyz"));

  // A moved-from hasher is documented to behave as an empty one.
  source.update("abc");
  EXPECT_EQ(source.finish(), TypeParam::one_shot("abc"));
}

// Each test gets its own directory from mkdtemp, removed afterwards.
class HashFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "tamrel-hash-test.XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }

  std::filesystem::path write_file(const std::string& name, const std::string& content) {
    const std::filesystem::path path = directory_ / name;
    std::ofstream out(path, std::ios::binary);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    out.close();
    EXPECT_TRUE(out.good()) << path;
    return path;
  }

  // Runs `program path` through popen and returns the first field of its output. The path is
  // one this fixture created under mkdtemp, so quoting it is enough.
  static std::string first_field_of(const std::string& program, const std::filesystem::path& path) {
    const std::string command = program + " '" + path.string() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
      ADD_FAILURE() << "popen failed for " << command;
      return {};
    }
    std::string output;
    char buffer[256];
    while (const std::size_t count = std::fread(buffer, 1, sizeof buffer, pipe)) {
      output.append(buffer, count);
    }
    const int status = ::pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << command << " failed; " << program << " must be installed (scripts/install-deps)";
    return output.substr(0, output.find_first_of(" \n"));
  }

  std::filesystem::path directory_;
};

TEST_F(HashFile, MultiMegabyteFileMatchesB3sumAndSha256sum) {
  // Not a multiple of the 1 MiB read size, of BLAKE3's chunk size or of either block size.
  const std::string content = pseudo_random_bytes(5 * 1024 * 1024 + 12'345, 42);
  const std::filesystem::path path = write_file("data.bin", content);

  const auto blake = blake3_file_hex(path);
  ASSERT_TRUE(blake.has_value()) << blake.error();
  EXPECT_EQ(*blake, first_field_of("b3sum", path));
  EXPECT_EQ(*blake, blake3_hex(content));

  const auto sha = sha256_file_hex(path);
  ASSERT_TRUE(sha.has_value()) << sha.error();
  EXPECT_EQ(*sha, first_field_of("sha256sum", path));
  EXPECT_EQ(*sha, sha256_hex(content));
}

TEST_F(HashFile, EmptyFileHasTheEmptyMessageDigest) {
  const std::filesystem::path path = write_file("empty", "");
  EXPECT_EQ(blake3_file_hex(path).value_or("failed"), blake3_hex(""));
  EXPECT_EQ(sha256_file_hex(path).value_or("failed"), sha256_hex(""));
}

TEST_F(HashFile, ErrorNamesTheFileAndWhatFailed) {
  const std::filesystem::path missing = directory_ / "missing.bin";
  for (const auto& result : {blake3_file_hex(missing), sha256_file_hex(missing)}) {
    ASSERT_FALSE(result.has_value());
    EXPECT_NE(result.error().find("open"), std::string::npos) << result.error();
    EXPECT_NE(result.error().find(missing.string()), std::string::npos) << result.error();
    EXPECT_NE(result.error().find("No such file or directory"), std::string::npos) << result.error();
  }
  // A directory, and a FIFO that no one writes to, are refused when opened, without waiting.
  const std::filesystem::path fifo = directory_ / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::vector<std::pair<std::filesystem::path, std::string>> refused = {
      {directory_, "Is a directory"}, {fifo, "Not a regular file"}};
  for (const auto& [path, reason] : refused) {
    for (const auto& result : {blake3_file_hex(path), sha256_file_hex(path)}) {
      ASSERT_FALSE(result.has_value());
      EXPECT_NE(result.error().find(path.string()), std::string::npos) << result.error();
      EXPECT_NE(result.error().find(reason), std::string::npos) << result.error();
    }
  }
}

}  // namespace
}  // namespace tamrel
