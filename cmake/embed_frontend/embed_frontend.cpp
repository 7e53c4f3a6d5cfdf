// tamrel-embed-frontend: turns a folder of files into an asset table that the program carries
// in its read-only data, and computes the content-security hashes of the inline scripts of its
// HTML pages. Run by the build (cmake/EmbedFrontend.cmake), never by the program.
//
//   tamrel-embed-frontend --list FOLDER
//       One line per file: key, original size and stored size, tab-separated; then one line per
//       global script hash.
//   tamrel-embed-frontend --folder FOLDER --output-dir DIR --name NAME --function FUNCTION
//                         [--require FILE]
//       Writes DIR/NAME.blob (every file compressed with Brotli at quality 11, concatenated),
//       DIR/NAME.S (pulls the blob into the program with .incbin) and DIR/NAME.cpp (the table:
//       keys, offsets, sizes and hashes, defining `const EmbeddedAssetTable& tamrel::FUNCTION()`).
//
// Keys are "/" followed by the path relative to the folder, sorted byte-wise, so the same
// folder always gives the same output. Any file that cannot be embedded faithfully fails the
// run with a message naming it: a file that cannot be read, a special file, a symbolic link
// that leads out of the folder or to a folder, a name that is not valid UTF-8 or holds a
// backslash, a percent sign or a control character, or a missing required file.
#include <brotli/encode.h>
#include <fmt/core.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/base64.h"
#include "base/hash.h"
#include "base/utf8.h"

namespace fs = std::filesystem;

namespace {

constexpr int kBrotliQuality = 11;
constexpr int kBrotliWindowBits = 24;

struct EmbedFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(const std::string& message) { throw EmbedFailure(message); }

// A path as a person can read it, whatever its bytes: non-printable and non-UTF-8 bytes
// become \xNN.
std::string printable(std::string_view bytes) {
  std::string out;
  const bool valid = tamrel::utf8::is_valid(bytes);
  for (unsigned char c : bytes) {
    if (c < 0x20 || c == 0x7f || (!valid && c >= 0x80)) {
      out += fmt::format("\\x{:02x}", c);
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

struct Asset {
  std::string key;
  std::string contents;
};

bool is_html_page(std::string_view key) {
  const auto dot = key.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string extension(key.substr(dot + 1));
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == "html" || extension == "htm";
}

void check_name(const fs::path& relative) {
  const std::string& text = relative.native();
  if (!tamrel::utf8::is_valid(text)) fail(fmt::format("{}: the file name is not valid UTF-8", printable(text)));
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7f || c == '\\' || c == '%') {
      fail(fmt::format("{}: the file name holds a backslash, a percent sign or a control character, which "
                       "asset keys may not contain",
                       printable(text)));
    }
  }
}

std::string read_file(const fs::path& path, const std::string& shown) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail(fmt::format("{}: cannot be read: {}", shown, std::strerror(errno)));
  std::string contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) fail(fmt::format("{}: cannot be read: {}", shown, std::strerror(errno)));
  return contents;
}

bool is_within(const fs::path& inner, const fs::path& outer) {
  auto mismatch = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
  return mismatch.first == outer.end();
}

std::vector<Asset> collect_assets(const fs::path& folder) {
  std::error_code error;
  const fs::path root = fs::canonical(folder, error);
  if (error || !fs::is_directory(root)) {
    fail(fmt::format("{}: is not a readable folder", printable(folder.native())));
  }
  std::vector<Asset> assets;
  fs::recursive_directory_iterator it(root, fs::directory_options::none, error);
  if (error) fail(fmt::format("{}: cannot be listed: {}", printable(folder.native()), error.message()));
  for (; it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (error) break;
    const fs::path& path = it->path();
    const fs::path relative = path.lexically_relative(root);
    const std::string shown = printable((folder / relative).native());
    check_name(relative);
    const fs::file_status link_status = it->symlink_status();
    if (fs::is_symlink(link_status)) {
      std::error_code link_error;
      const fs::path target = fs::canonical(path, link_error);
      if (link_error || !is_within(target, root)) {
        fail(fmt::format("{}: is a symbolic link that leads out of the folder", shown));
      }
      if (!fs::is_regular_file(target)) fail(fmt::format("{}: is a symbolic link to something other than a file", shown));
    } else if (fs::is_directory(link_status)) {
      continue;
    } else if (!fs::is_regular_file(link_status)) {
      fail(fmt::format("{}: is not a regular file", shown));
    }
    assets.push_back(Asset{"/" + relative.generic_string(), read_file(path, shown)});
  }
  if (error) fail(fmt::format("{}: cannot be listed: {}", printable(folder.native()), error.message()));
  std::sort(assets.begin(), assets.end(), [](const Asset& a, const Asset& b) { return a.key < b.key; });
  return assets;
}

std::string compress(const Asset& asset) {
  std::size_t capacity = BrotliEncoderMaxCompressedSize(asset.contents.size());
  if (capacity == 0) capacity = asset.contents.size() + 1024;
  std::string out(capacity, '\0');
  std::size_t size = capacity;
  if (!BrotliEncoderCompress(kBrotliQuality, kBrotliWindowBits, BROTLI_MODE_GENERIC, asset.contents.size(),
                             reinterpret_cast<const std::uint8_t*>(asset.contents.data()), &size,
                             reinterpret_cast<std::uint8_t*>(out.data()))) {
    fail(fmt::format("{}: Brotli compression failed", asset.key));
  }
  out.resize(size);
  return out;
}

bool starts_with_ignoring_case(std::string_view text, std::size_t at, std::string_view lower_prefix) {
  if (text.size() - at < lower_prefix.size()) return false;
  for (std::size_t i = 0; i < lower_prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[at + i])) != lower_prefix[i]) return false;
  }
  return true;
}

bool is_html_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// The text of every <script> element without a `src` attribute, in document order. Comments
// are skipped; attribute values may be quoted with either quote or unquoted.
std::vector<std::string_view> inline_scripts(std::string_view html, const std::string& key) {
  std::vector<std::string_view> scripts;
  std::size_t at = 0;
  while ((at = html.find('<', at)) != std::string_view::npos) {
    if (html.substr(at, 4) == "<!--") {
      const std::size_t end = html.find("-->", at + 4);
      if (end == std::string_view::npos) break;
      at = end + 3;
      continue;
    }
    if (!starts_with_ignoring_case(html, at, "<script") || at + 7 >= html.size() ||
        !(is_html_space(html[at + 7]) || html[at + 7] == '>' || html[at + 7] == '/')) {
      ++at;
      continue;
    }
    std::size_t cursor = at + 7;
    bool has_source = false;
    while (true) {
      while (cursor < html.size() && (is_html_space(html[cursor]) || html[cursor] == '/')) ++cursor;
      if (cursor >= html.size()) fail(fmt::format("{}: a <script> tag is not closed", key));
      if (html[cursor] == '>') break;
      const std::size_t name_start = cursor;
      while (cursor < html.size() && !is_html_space(html[cursor]) && html[cursor] != '=' && html[cursor] != '>' &&
             html[cursor] != '/') {
        ++cursor;
      }
      std::string name(html.substr(name_start, cursor - name_start));
      std::transform(name.begin(), name.end(), name.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      if (name == "src") has_source = true;
      while (cursor < html.size() && is_html_space(html[cursor])) ++cursor;
      if (cursor < html.size() && html[cursor] == '=') {
        ++cursor;
        while (cursor < html.size() && is_html_space(html[cursor])) ++cursor;
        if (cursor < html.size() && (html[cursor] == '"' || html[cursor] == '\'')) {
          const std::size_t close = html.find(html[cursor], cursor + 1);
          if (close == std::string_view::npos) fail(fmt::format("{}: an attribute value of a <script> tag is not closed", key));
          cursor = close + 1;
        } else {
          while (cursor < html.size() && !is_html_space(html[cursor]) && html[cursor] != '>') ++cursor;
        }
      }
    }
    const std::size_t text_start = cursor + 1;
    std::size_t text_end = text_start;
    while (true) {
      text_end = html.find("</", text_end);
      if (text_end == std::string_view::npos) fail(fmt::format("{}: a <script> element is not closed", key));
      if (starts_with_ignoring_case(html, text_end, "</script")) break;
      text_end += 2;
    }
    if (!has_source) scripts.push_back(html.substr(text_start, text_end - text_start));
    at = text_end;
  }
  return scripts;
}

std::string script_hash(std::string_view script) {
  const auto digest = tamrel::sha256(script);
  return "'sha256-" + tamrel::base64::encode(std::span<const std::uint8_t>(digest)) + "'";
}

// Global hashes: pages in key order, scripts in document order, each hash once.
std::vector<std::string> global_script_hashes(const std::vector<Asset>& assets) {
  std::vector<std::string> hashes;
  std::set<std::string> seen;
  for (const Asset& asset : assets) {
    if (!is_html_page(asset.key)) continue;
    for (std::string_view script : inline_scripts(asset.contents, asset.key)) {
      std::string hash = script_hash(script);
      if (seen.insert(hash).second) hashes.push_back(std::move(hash));
    }
  }
  return hashes;
}

// A C++ string literal holding exactly `bytes`.
std::string cpp_literal(std::string_view bytes) {
  std::string out = "\"";
  for (unsigned char c : bytes) {
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else if (c < 0x20 || c >= 0x7f || c == '?') {
      // Octal escapes stop after three digits, so the next character cannot extend them.
      out += fmt::format("\\{:03o}", c);
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  out.push_back('"');
  return out;
}

// An assembler string literal for a file name.
std::string assembler_literal(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

bool is_identifier(std::string_view text) {
  if (text.empty() || std::isdigit(static_cast<unsigned char>(text.front()))) return false;
  return std::all_of(text.begin(), text.end(),
                     [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

void write_file(const fs::path& path, std::string_view contents) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  out.close();
  if (!out) fail(fmt::format("{}: cannot be written: {}", path.string(), std::strerror(errno)));
}

struct Options {
  fs::path folder;
  fs::path output_dir;
  std::string name;
  std::string function;
  std::vector<std::string> required;
  bool list = false;
};

int list_folder(const fs::path& folder) {
  const std::vector<Asset> assets = collect_assets(folder);
  for (const Asset& asset : assets) {
    fmt::print("{}\t{}\t{}\n", asset.key, asset.contents.size(), compress(asset).size());
  }
  for (const std::string& hash : global_script_hashes(assets)) fmt::print("{}\n", hash);
  return 0;
}

int embed_folder(const Options& options) {
  const std::vector<Asset> assets = collect_assets(options.folder);
  for (const std::string& required : options.required) {
    const std::string key = "/" + required;
    if (std::none_of(assets.begin(), assets.end(), [&](const Asset& a) { return a.key == key; })) {
      fail(fmt::format("{}: the folder has no {}", printable((options.folder / required).native()), required));
    }
  }
  const std::string symbol = "tamrel_embedded_" + options.name + "_blob";

  std::string blob;
  std::string table;
  table += fmt::format("// Generated by tamrel-embed-frontend. Do not edit.\n");
  table += "#include \"startup/embedded_asset_table.h\"\n\n";
  table += fmt::format("extern \"C\" const unsigned char {}[];\n\n", symbol);
  table += "namespace {\n\nusing namespace std::string_view_literals;\n\n";
  table += "constexpr tamrel::EmbeddedAssetEntry kEntries[] = {\n";
  for (const Asset& asset : assets) {
    const std::string stored = compress(asset);
    table += fmt::format("    {{{}sv, {}u, {}u, {}u}},\n", cpp_literal(asset.key), blob.size(), stored.size(),
                         asset.contents.size());
    blob += stored;
  }
  table += "};\n\n";
  const std::vector<std::string> hashes = global_script_hashes(assets);
  std::string hash_span = "{}";
  if (!hashes.empty()) {
    table += "constexpr std::string_view kGlobalScriptHashes[] = {\n";
    for (const std::string& hash : hashes) table += fmt::format("    {}sv,\n", cpp_literal(hash));
    table += "};\n\n";
    hash_span = "kGlobalScriptHashes";
  }
  // Every page gets an entry of its own, with no hashes beyond the global ones.
  std::string page_span = "{}";
  if (std::any_of(assets.begin(), assets.end(), [](const Asset& a) { return is_html_page(a.key); })) {
    table += "constexpr tamrel::EmbeddedPageHashes kPages[] = {\n";
    for (const Asset& asset : assets) {
      if (is_html_page(asset.key)) table += fmt::format("    {{{}sv, {{}}, {{}}}},\n", cpp_literal(asset.key));
    }
    table += "};\n\n";
    page_span = "kPages";
  }
  table += "}  // namespace\n\n";
  table += fmt::format("const tamrel::EmbeddedAssetTable& tamrel::{}() {{\n", options.function);
  table += fmt::format(
      "  static const EmbeddedAssetTable table{{std::span<const std::uint8_t>({}, {}u), kEntries, {}, {{}}, {}}};\n",
      symbol, blob.size(), hash_span, page_span);
  table += "  return table;\n}\n";

  const fs::path blob_path = fs::absolute(options.output_dir / (options.name + ".blob"));
  std::string assembly;
  assembly += "# Generated by tamrel-embed-frontend. Do not edit.\n";
  assembly += fmt::format("  .section .rodata.{},\"a\"\n", symbol);
  assembly += "  .balign 16\n";
  assembly += fmt::format("  .globl {0}\n  .hidden {0}\n  .type {0}, @object\n{0}:\n", symbol);
  assembly += fmt::format("  .incbin {}\n", assembler_literal(blob_path.native()));
  assembly += fmt::format("  .size {0}, . - {0}\n", symbol);
  // One byte past the end keeps the symbol valid for an empty blob.
  assembly += "  .byte 0\n";
  assembly += "  .section .note.GNU-stack,\"\",@progbits\n";

  fs::create_directories(options.output_dir);
  write_file(blob_path, blob);
  write_file(options.output_dir / (options.name + ".S"), assembly);
  write_file(options.output_dir / (options.name + ".cpp"), table);
  return 0;
}

[[noreturn]] void usage() {
  fail(
      "usage: tamrel-embed-frontend --list FOLDER\n"
      "       tamrel-embed-frontend --folder FOLDER --output-dir DIR --name NAME --function FUNCTION "
      "[--require FILE]");
}

Options parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view flag = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) usage();
      return argv[++i];
    };
    if (flag == "--list") {
      options.list = true;
      options.folder = value();
    } else if (flag == "--folder") {
      options.folder = value();
    } else if (flag == "--output-dir") {
      options.output_dir = value();
    } else if (flag == "--name") {
      options.name = value();
    } else if (flag == "--function") {
      options.function = value();
    } else if (flag == "--require") {
      options.required.push_back(value());
    } else {
      usage();
    }
  }
  if (options.folder.empty()) usage();
  if (!options.list && (options.output_dir.empty() || !is_identifier(options.name) || !is_identifier(options.function))) {
    usage();
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const Options options = parse_options(argc, argv);
    return options.list ? list_folder(options.folder) : embed_folder(options);
  } catch (const std::exception& failure) {
    fmt::print(stderr, "tamrel-embed-frontend: {}\n", failure.what());
  }
  return 1;
}
