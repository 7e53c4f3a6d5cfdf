// morvane-cli: the extraction library's command-line runner.
//
//   morvane-cli [--log LEVEL] mime FILE...          type of each file (extension and content)
//   morvane-cli [--log LEVEL] mime --type TYPE      validate a MIME type
//   morvane-cli [--log LEVEL] mime --name NAME      type from a file name alone (no disk access)
//   morvane-cli [--log LEVEL] mime --bytes FILE|-   type from content alone (whole file or stdin)
//   morvane-cli [--log LEVEL] hash FILE...          BLAKE3 digest of each file, as b3sum prints it
//   morvane-cli [--log LEVEL] classify [--page N] [--title T]
//                                                   elements classified from the text on stdin,
//                                                   one line each: type, id, page or "-", text,
//                                                   extra facts (key=value;... or "-"), by tabs
//
// Exit status: 0 on success; 1 when an operation failed, with the error's display text alone on
// standard error; 2 for a usage error. --log writes the library's events up to LEVEL (error,
// warn, debug, trace) to standard error as JSON lines. The program never prints a configuration.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "base/hash.h"
#include "base/json/json.h"
#include "morvane/core/error/extraction_error.h"
#include "morvane/core/log/log.h"
#include "morvane/core/mime/mime_detection.h"
#include "morvane/extraction/transform/content.h"
#include "morvane/extraction/transform/element_lines.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr std::size_t kReadBlockBytes = 64 * 1024;

constexpr std::string_view kUsage =
    "usage: morvane-cli [--log LEVEL] mime FILE...\n"
    "       morvane-cli [--log LEVEL] mime --type TYPE | --name NAME | --bytes FILE|-\n"
    "       morvane-cli [--log LEVEL] hash FILE...\n"
    "       morvane-cli [--log LEVEL] classify [--page N] [--title T] < TEXT\n"
    "LEVEL is one of error, warn, debug, trace.\n";

int usage_error(std::string_view problem) {
  std::fprintf(stderr, "morvane-cli: %.*s\n%.*s", static_cast<int>(problem.size()), problem.data(),
               static_cast<int>(kUsage.size()), kUsage.data());
  return kExitUsage;
}

void print_error(const morvane::ExtractionError& error) {
  const std::string text = error.to_string();
  std::fprintf(stderr, "%s\n", text.c_str());
}

// Writes each event as one JSON line on standard error.
class StderrJsonSink final : public morvane::log::Sink {
 public:
  void write(const morvane::log::Event& event) override {
    using tamrel::json::Value;
    tamrel::json::Object fields;
    for (const auto& field : event.fields) {
      Value value = std::visit(
          [](const auto& v) -> Value {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, morvane::log::None>) {
              return Value(nullptr);
            } else if constexpr (std::is_same_v<T, std::string_view>) {
              return Value(std::string(v));
            } else {
              return Value(v);
            }
          },
          field.value);
      fields.insert_or_assign(std::string(field.name), std::move(value));
    }
    tamrel::json::Object line;
    line.insert_or_assign("level", Value(morvane::log::level_name(event.level)));
    line.insert_or_assign("target", Value(event.target));
    line.insert_or_assign("message", Value(event.message));
    line.insert_or_assign("fields", Value(std::move(fields)));
    const std::string text = tamrel::json::write(Value(std::move(line)));
    std::lock_guard lock(mutex_);
    std::fprintf(stderr, "%s\n", text.c_str());
  }

 private:
  std::mutex mutex_;
};

std::optional<morvane::log::Level> parse_level(std::string_view name) {
  using morvane::log::Level;
  if (name == "error") return Level::Error;
  if (name == "warn") return Level::Warn;
  if (name == "debug") return Level::Debug;
  if (name == "trace") return Level::Trace;
  return std::nullopt;
}

morvane::ExtractionError io_failure(std::string_view name, int error_number) {
  return morvane::ExtractionError::io(morvane::IoError::with_message(
      static_cast<std::errc>(error_number),
      fmt::format("{}: {}", name, std::strerror(error_number))));
}

// Feeds a file ("-" is standard input) to `consume` in blocks of 64 KiB.
morvane::Result<void> read_blocks(const std::string& name,
                                  const std::function<void(std::span<const char>)>& consume) {
  const int fd = name == "-" ? STDIN_FILENO : ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(io_failure(name, errno));
  std::vector<char> block(kReadBlockBytes);
  int failure = 0;
  while (true) {
    const ssize_t got = ::read(fd, block.data(), block.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) failure = errno;
    if (got <= 0) break;
    consume(std::span<const char>(block.data(), static_cast<std::size_t>(got)));
  }
  if (fd != STDIN_FILENO) ::close(fd);
  if (failure != 0) return std::unexpected(io_failure(name, failure));
  return {};
}

morvane::Result<std::string> read_all(const std::string& name) {
  std::string content;
  // One allocation up front when the size is known (a file, or standard input redirected from one).
  struct stat status {};
  const bool sized = name == "-" ? ::fstat(STDIN_FILENO, &status) == 0
                                 : ::stat(name.c_str(), &status) == 0;
  if (sized && S_ISREG(status.st_mode) && status.st_size > 0) {
    content.reserve(static_cast<std::size_t>(status.st_size));
  }
  const auto read = read_blocks(name, [&content](std::span<const char> block) {
    content.append(block.data(), block.size());
  });
  if (!read) return std::unexpected(read.error());
  return content;
}

void print_line(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
}

int print_result(const morvane::Result<std::string>& result) {
  if (!result) {
    print_error(result.error());
    return kExitFailure;
  }
  print_line(*result);
  return 0;
}

int run_mime(const std::vector<std::string>& args) {
  if (args.empty()) return usage_error("mime needs a file, or one of --type, --name, --bytes");
  const std::string& first = args[0];
  if (first == "--type" || first == "--name" || first == "--bytes") {
    if (args.size() != 2) return usage_error(first + " takes exactly one value");
    if (first == "--type") return print_result(morvane::validate_mime_type(args[1]));
    if (first == "--name") {
      return print_result(morvane::detect_mime_from_path(args[1], /*check_exists=*/false));
    }
    const auto content = read_all(args[1]);
    if (!content) return print_result(std::unexpected(content.error()));
    return print_result(morvane::detect_zip_container_mime(std::string_view(*content)));
  }
  for (const auto& arg : args) {
    if (arg.starts_with("--")) return usage_error("unknown option " + arg);
  }
  if (args.size() == 1) {
    return print_result(morvane::detect_or_validate_mime(std::filesystem::path(first), std::nullopt));
  }
  int status = 0;
  for (const auto& name : args) {
    const auto result = morvane::detect_or_validate_mime(std::filesystem::path(name), std::nullopt);
    if (result) {
      print_line(name + ": " + *result);
    } else {
      std::fflush(stdout);
      print_error(result.error());
      status = kExitFailure;
    }
  }
  return status;
}

// The name as b3sum prints it: a backslash or line feed in it is escaped, and the line then
// starts with a backslash.
std::pair<bool, std::string> escaped_name(std::string_view name) {
  std::string out;
  bool escaped = false;
  for (const char c : name) {
    if (c == '\\') {
      out += "\\\\";
      escaped = true;
    } else if (c == '\n') {
      out += "\\n";
      escaped = true;
    } else {
      out.push_back(c);
    }
  }
  return {escaped, out};
}

morvane::Result<std::string> blake3_of(const std::string& name) {
  tamrel::Blake3 hasher;
  const auto read = read_blocks(name, [&hasher](std::span<const char> block) {
    hasher.update(std::string_view(block.data(), block.size()));
  });
  if (!read) return std::unexpected(read.error());
  return tamrel::to_hex(hasher.finish());
}

int run_hash(const std::vector<std::string>& args) {
  if (args.empty()) return usage_error("hash needs at least one file");
  int status = 0;
  for (const auto& name : args) {
    const auto digest = blake3_of(name);
    if (!digest) {
      std::fflush(stdout);
      print_error(digest.error());
      status = kExitFailure;
      continue;
    }
    const auto [escaped, shown] = escaped_name(name);
    print_line(fmt::format("{}{}  {}", escaped ? "\\" : "", *digest, shown));
  }
  return status;
}

std::optional<std::uint32_t> parse_page(std::string_view text) {
  std::uint32_t page = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), page);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return page;
}

// Standard input as one text: mapped when it is a regular file (no copy), else read whole.
class StandardInputText {
 public:
  static morvane::Result<StandardInputText> open() {
    StandardInputText input;
    struct stat status {};
    if (::fstat(STDIN_FILENO, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
      const auto size = static_cast<std::size_t>(status.st_size);
      void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, STDIN_FILENO, 0);
      if (mapped != MAP_FAILED) {
        ::madvise(mapped, size, MADV_SEQUENTIAL);
        input.mapped_ = static_cast<const char*>(mapped);
        input.mapped_size_ = size;
        return input;
      }
    }
    auto content = read_all("-");
    if (!content) return std::unexpected(content.error());
    input.read_ = std::move(*content);
    return input;
  }

  StandardInputText(StandardInputText&& other) noexcept
      : mapped_(std::exchange(other.mapped_, nullptr)),
        mapped_size_(other.mapped_size_),
        read_(std::move(other.read_)) {}
  StandardInputText& operator=(StandardInputText&&) = delete;
  ~StandardInputText() {
    if (mapped_ != nullptr) ::munmap(const_cast<char*>(mapped_), mapped_size_);
  }

  [[nodiscard]] std::string_view text() const {
    return mapped_ != nullptr ? std::string_view(mapped_, mapped_size_) : std::string_view(read_);
  }

 private:
  StandardInputText() = default;

  const char* mapped_ = nullptr;
  std::size_t mapped_size_ = 0;
  std::string read_;
};

// Prints each element as it is made, so a large text never holds its whole element list.
class PrintingSink final : public morvane::ElementSink {
 public:
  void flush() {
    std::fwrite(out_.data(), 1, out_.size(), stdout);
    out_.clear();
  }

 protected:
  void accept(morvane::Element&& element) override {
    morvane::append_element_line(out_, element);
    if (out_.size() >= kFlushBytes) flush();
  }

 private:
  static constexpr std::size_t kFlushBytes = 1 << 20;
  std::string out_;
};

int run_classify(const std::vector<std::string>& args) {
  std::optional<std::uint32_t> page;
  std::optional<std::string> title;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg != "--page" && arg != "--title") return usage_error("unknown argument " + arg);
    if (i + 1 >= args.size()) return usage_error(arg + " needs a value");
    const std::string& value = args[++i];
    if (arg == "--title") {
      title = value;
      continue;
    }
    page = parse_page(value);
    if (!page) return usage_error("--page needs a number from 0 to 4294967295");
  }
  const auto input = StandardInputText::open();
  if (!input) return print_result(std::unexpected(input.error()));

  PrintingSink sink;
  morvane::elements_from_text(sink, input->text(), page, title);
  sink.flush();
  return std::fflush(stdout) == 0 ? 0 : kExitFailure;
}

}  // namespace

int main(int argc, char** argv) {
  // With TZ unset, libc looks at the zone file again on every local-time conversion, and libzip
  // converts the time of every archive entry. The same zone, named once, is read once.
  ::setenv("TZ", ":/etc/localtime", /*overwrite=*/0);
  std::vector<std::string> args;
  std::optional<morvane::log::Level> log_level;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--log") {
      if (i + 1 >= argc) return usage_error("--log needs a level");
      log_level = parse_level(argv[++i]);
      if (!log_level) return usage_error(fmt::format("unknown log level {}", argv[i]));
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      std::fwrite(kUsage.data(), 1, kUsage.size(), stdout);
      return 0;
    }
    args.emplace_back(arg);
  }
  if (args.empty()) return usage_error("no command given");
  if (log_level) morvane::log::install_sink(std::make_shared<StderrJsonSink>(), *log_level);

  const std::string command = args.front();
  args.erase(args.begin());
  if (command == "mime") return run_mime(args);
  if (command == "hash") return run_hash(args);
  if (command == "classify") return run_classify(args);
  return usage_error("unknown command " + command);
}
