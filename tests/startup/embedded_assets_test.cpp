// The embedded front end and the tool that embeds it: exact-key lookup, damaged tables, the
// inline-script hashes (checked against openssl), the tool's listing and its refusals.
#include "startup/embedded_assets.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <sstream>

#include "base/base64.h"
#include "base/hash.h"
#include "test_support.h"

namespace tamrel {
namespace {

using testing::CommandOutput;
using testing::read_file;
using testing::run_command;
using testing::shell_quoted;
using testing::TemporaryDirectory;
using testing::write_file;

const std::filesystem::path kFrontendFolder = TAMREL_FRONTEND_FOLDER;
const std::string kTool = TAMREL_EMBED_TOOL;

std::string brotli(std::string_view bytes) {
  std::string out(BrotliEncoderMaxCompressedSize(bytes.size()) + 16, '\0');
  std::size_t size = out.size();
  EXPECT_TRUE(BrotliEncoderCompress(11, 22, BROTLI_MODE_GENERIC, bytes.size(),
                                    reinterpret_cast<const std::uint8_t*>(bytes.data()), &size,
                                    reinterpret_cast<std::uint8_t*>(out.data())));
  out.resize(size);
  return out;
}

std::string csp_hash(std::string_view script) {
  const auto digest = sha256(script);
  return "'sha256-" + base64::encode(std::span<const std::uint8_t>(digest)) + "'";
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(EmbeddedAssets, EveryFileOfTheFrontEndIsAnsweredByteForByte) {
  const EmbeddedAssets assets(embedded_frontend_table());
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(kFrontendFolder)) {
    if (!entry.is_regular_file()) continue;
    ++files;
    std::string key = "/";
    key += entry.path().lexically_relative(kFrontendFolder).generic_string();
    const auto bytes = assets.lookup(key);
    ASSERT_TRUE(bytes.has_value()) << key;
    EXPECT_EQ(*bytes, read_file(entry.path())) << key;
  }
  EXPECT_EQ(assets.size(), files);
  EXPECT_EQ(assets.lookup("/index.html"), read_file(kFrontendFolder / "index.html"));
}

TEST(EmbeddedAssets, OnlyTheExactWholeKeyIsFound) {
  const EmbeddedAssets assets(embedded_frontend_table());
  using namespace std::string_view_literals;
  for (std::string_view key : {"index.html"sv, "/Index.html"sv, "/INDEX.HTML"sv, "/index.html/"sv, "//index.html"sv,
                               ""sv, "/"sv, "/index.html\0"sv, "/index.html\0.js"sv, "/%69ndex.html"sv,
                               "\\index.html"sv, "/./index.html"sv, "/x/../index.html"sv, "/index.htm"sv,
                               "/index.html "sv, "/app.js?x=1"sv, "/../index.html"sv}) {
    EXPECT_FALSE(assets.lookup(key).has_value()) << key;
    EXPECT_FALSE(assets.contains(key)) << key;
  }
}

TEST(EmbeddedAssets, DamagedStoredBytesAreAbsentAndTheRestStaysWhole) {
  std::vector<std::string> contents;
  for (int i = 0; i < 5; ++i) {
    std::string text;
    for (int line = 0; line < 400; ++line) text += "function f" + std::to_string(i * 1000 + line) + "() { return 1; }\n";
    contents.push_back(text);
  }
  const char* keys[] = {"/a.js", "/b.js", "/c.js", "/d.js", "/e.js"};
  std::string blob;
  std::vector<EmbeddedAssetEntry> entries;
  for (std::size_t i = 0; i < contents.size(); ++i) {
    const std::string stored = brotli(contents[i]);
    entries.push_back(EmbeddedAssetEntry{keys[i], blob.size(), stored.size(), contents[i].size()});
    blob += stored;
  }
  // b: one byte flipped in the middle of its stream; c: its stored bytes cut short;
  // d: recorded one byte larger than it decodes to; e: recorded one byte smaller.
  blob[entries[1].offset + entries[1].stored_size / 2] ^= 0x5a;
  entries[2].stored_size -= 7;
  entries[3].original_size += 1;
  entries[4].original_size -= 1;
  const EmbeddedAssetTable table{
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(blob.data()), blob.size()), entries, {}, {},
      {}};
  const EmbeddedAssets assets(table);
  EXPECT_EQ(assets.lookup("/a.js"), contents[0]);
  for (const char* key : {"/b.js", "/c.js", "/d.js", "/e.js"}) EXPECT_FALSE(assets.lookup(key).has_value()) << key;

  // Input left over after a complete stream, and an entry that points past the blob.
  std::string padded = brotli("x") + "tail";
  EXPECT_FALSE(decode_stored_asset(
                   std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(padded.data()), padded.size()), 1)
                   .has_value());
  std::vector<EmbeddedAssetEntry> outside = {{"/a.js", blob.size() - 3, 10, contents[0].size()}};
  const EmbeddedAssetTable outside_table{table.stored_bytes, outside, {}, {}, {}};
  EXPECT_FALSE(EmbeddedAssets(outside_table).lookup("/a.js").has_value());
  const std::string empty = brotli("");
  EXPECT_EQ(decode_stored_asset(
                std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(empty.data()), empty.size()), 0),
            "");
}

TEST(EmbeddedAssets, PageHashesAreTheGlobalOnesThenThePagesOwn) {
  const std::string_view global[] = {"'sha256-g1'", "'sha256-g2'"};
  const std::string_view own[] = {"'sha256-own'"};
  const std::string_view own_style[] = {"'sha256-style'"};
  const EmbeddedPageHashes pages[] = {{"/index.html", {}, {}}, {"/other.html", own, own_style}};
  const EmbeddedAssetTable table{{}, {}, global, {}, pages};
  const EmbeddedAssets assets(table);
  using Kind = ContentSecurityHash::Kind;
  const std::vector<ContentSecurityHash> only_global = {{Kind::Script, "'sha256-g1'"}, {Kind::Script, "'sha256-g2'"}};
  EXPECT_EQ(assets.page_hashes("/index.html"), only_global);
  EXPECT_EQ(assets.page_hashes("/unlisted.html"), only_global);
  const std::vector<ContentSecurityHash> with_own = {{Kind::Script, "'sha256-g1'"},
                                                     {Kind::Script, "'sha256-g2'"},
                                                     {Kind::Script, "'sha256-own'"},
                                                     {Kind::Style, "'sha256-style'"}};
  EXPECT_EQ(assets.page_hashes("/other.html"), with_own);
}

TEST(EmbeddedAssets, ToolListsEveryFileAndTheInlineScriptHashAsOpensslComputesIt) {
  const CommandOutput listed = run_command(shell_quoted(kTool) + " --list " + shell_quoted(kFrontendFolder.string()));
  ASSERT_EQ(listed.exit_status, 0) << listed.output;
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(kFrontendFolder)) {
    files += entry.is_regular_file() ? 1 : 0;
  }
  std::vector<std::string> asset_lines;
  std::vector<std::string> hash_lines;
  for (const std::string& line : lines_of(listed.output)) {
    (line.starts_with("/") ? asset_lines : hash_lines).push_back(line);
  }
  EXPECT_EQ(asset_lines.size(), files);
  for (const std::string& line : asset_lines) {
    EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 2) << line;
  }
  ASSERT_EQ(hash_lines.size(), 1u) << listed.output;
  EXPECT_EQ(hash_lines[0].size(), 53u);

  // The page's one inline script, as the file holds it, hashed by openssl.
  const std::string page = read_file(kFrontendFolder / "index.html");
  const std::size_t open = page.find("<script>");
  ASSERT_NE(open, std::string::npos);
  const std::size_t start = open + 8;
  const std::string script = page.substr(start, page.find("</script>", start) - start);
  TemporaryDirectory scratch;
  write_file(scratch.path() / "inline.js", script);
  const CommandOutput digest = run_command("openssl dgst -sha256 -binary " +
                                           shell_quoted((scratch.path() / "inline.js").string()) + " | base64");
  ASSERT_EQ(digest.exit_status, 0);
  std::string base64_text = digest.output;
  while (!base64_text.empty() && (base64_text.back() == '\n' || base64_text.back() == '\r')) base64_text.pop_back();
  EXPECT_EQ(hash_lines[0], "'sha256-" + base64_text + "'");
  // The built table carries the same hash.
  ASSERT_EQ(embedded_frontend_table().global_script_hashes.size(), 1u);
  EXPECT_EQ(embedded_frontend_table().global_script_hashes[0], hash_lines[0]);
}

TEST(EmbeddedAssets, ToolHashesInlineScriptsOnlyInPageOrderWithoutRepeats) {
  TemporaryDirectory folder;
  write_file(folder.path() / "index.html",
             "<html><head><script>one()</script><script src=\"x.js\">ignored()</script>"
             "<!-- <script>commented()</script> -->"
             "<SCRIPT type='module' data-x=\"a>b\">two()</SCRIPT >"
             "<script\n>three()</script></head></html>");
  write_file(folder.path() / "about.html", "<script>about()</script><script>one()</script>");
  write_file(folder.path() / "sub/page.htm", "<scripts>not a script</scripts><script>nested()</script>");
  write_file(folder.path() / "notes.txt", "<script>not html()</script>");
  const CommandOutput listed = run_command(shell_quoted(kTool) + " --list " + shell_quoted(folder.path().string()));
  ASSERT_EQ(listed.exit_status, 0) << listed.output;
  std::vector<std::string> hashes;
  for (const std::string& line : lines_of(listed.output)) {
    if (!line.starts_with("/")) hashes.push_back(line);
  }
  const std::vector<std::string> expected = {csp_hash("about()"), csp_hash("one()"), csp_hash("two()"),
                                             csp_hash("three()"), csp_hash("nested()")};
  EXPECT_EQ(hashes, expected);
}

TEST(EmbeddedAssets, ToolOutputIsTheSameForTheSameFolder) {
  TemporaryDirectory output;
  const std::string command = shell_quoted(kTool) + " --folder " + shell_quoted(kFrontendFolder.string()) +
                              " --output-dir " + shell_quoted(output.path().string()) +
                              " --name frontend --function embedded_frontend_table --require index.html";
  ASSERT_EQ(run_command(command).exit_status, 0);
  const std::string names[] = {"frontend.blob", "frontend.S", "frontend.cpp"};
  std::vector<std::string> first;
  for (const std::string& name : names) first.push_back(read_file(output.path() / name));
  ASSERT_EQ(run_command(command).exit_status, 0);
  for (std::size_t i = 0; i < std::size(names); ++i) EXPECT_EQ(read_file(output.path() / names[i]), first[i]) << names[i];
  EXPECT_NE(first[1].find(".incbin"), std::string::npos);
}

TEST(EmbeddedAssets, ToolRefusesWhatItCannotEmbedFaithfully) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> prepare;
    std::string named_in_message;
  };
  const std::vector<Case> cases = {
      {"link out of the folder",
       [](const auto& folder) { std::filesystem::create_symlink("/etc/hostname", folder / "hostname"); }, "hostname"},
      {"link to a folder", [](const auto& folder) {
         std::filesystem::create_directory(folder / "inner");
         std::filesystem::create_directory_symlink(folder / "inner", folder / "folder-link");
       }, "folder-link"},
      {"name not UTF-8", [](const auto& folder) { write_file(folder / "bad\xff.js", "x"); }, "bad\\xff.js"},
      {"name with a backslash", [](const auto& folder) { write_file(folder / "a\\b.js", "x"); }, "a\\b.js"},
      {"name with a percent sign", [](const auto& folder) { write_file(folder / "a%2e.js", "x"); }, "a%2e.js"},
      {"special file", [](const auto& folder) { ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0); }, "pipe"},
      {"no index.html", [](const auto& folder) { std::filesystem::remove(folder / "index.html"); }, "index.html"},
  };
  for (const Case& c : cases) {
    TemporaryDirectory folder;
    TemporaryDirectory output;
    write_file(folder.path() / "index.html", "<script>x()</script>");
    c.prepare(folder.path());
    const CommandOutput result = run_command(
        shell_quoted(kTool) + " --folder " + shell_quoted(folder.path().string()) + " --output-dir " +
        shell_quoted(output.path().string()) + " --name frontend --function embedded_frontend_table --require index.html 2>&1");
    EXPECT_NE(result.exit_status, 0) << c.name;
    EXPECT_NE(result.output.find(c.named_in_message), std::string::npos) << c.name << ": " << result.output;
    EXPECT_FALSE(std::filesystem::exists(output.path() / "frontend.blob")) << c.name;
  }
}

TEST(EmbeddedAssets, ToolRefusesAFileItCannotRead) {
  if (::geteuid() == 0) GTEST_SKIP() << "file permissions do not bind root";
  TemporaryDirectory folder;
  write_file(folder.path() / "index.html", "x");
  write_file(folder.path() / "secret.js", "x");
  std::filesystem::permissions(folder.path() / "secret.js", std::filesystem::perms::none);
  const CommandOutput result =
      run_command(shell_quoted(kTool) + " --list " + shell_quoted(folder.path().string()) + " 2>&1");
  EXPECT_NE(result.exit_status, 0);
  EXPECT_NE(result.output.find("secret.js"), std::string::npos) << result.output;
}

}  // namespace
}  // namespace tamrel
