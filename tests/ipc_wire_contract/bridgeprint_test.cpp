// The bridgeprint program as the build runs it: mode choice, usage errors, a failed write,
// and both outputs byte for byte against the golden files.
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct ProgramRun {
  int status = -1;  // exit status, or -1 when the program did not exit normally
  std::string out;
  std::string err;
};

class Bridgeprint : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "bridgeprint-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // Runs the program with `args`; standard output goes to `stdout_path` when given.
  ProgramRun run(const std::vector<std::string>& args, const char* stdout_path = nullptr) {
    const std::string out_path = stdout_path != nullptr ? stdout_path : (dir_ / "out").string();
    const std::string err_path = (dir_ / "err").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv;
    std::string program = BRIDGEPRINT_PROGRAM;
    argv.push_back(program.data());
    std::vector<std::string> owned = args;
    for (std::string& arg : owned) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ProgramRun result;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0) << program;
    if (spawned != 0) return result;
    int wait_status = 0;
    EXPECT_EQ(::waitpid(pid, &wait_status, 0), pid);
    if (WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);
    if (stdout_path == nullptr) result.out = read_file(out_path);
    result.err = read_file(err_path);
    return result;
  }

  fs::path dir_;
};

const std::string kGoldenTypescript = read_file(fs::path(TAMREL_GOLDEN_DIR) / "bridgeprint-typescript.ts");
const std::string kGoldenFixtures = read_file(fs::path(TAMREL_GOLDEN_DIR) / "bridgeprint-fixtures.json");
const std::string kUsage = "usage: bridgeprint [typescript|fixtures]\n";

using BridgeprintGolden = Bridgeprint;
using BridgeprintCommandLine = Bridgeprint;

TEST_F(BridgeprintGolden, BothOutputsMatchByteForByte) {
  ASSERT_FALSE(kGoldenTypescript.empty()) << "golden TypeScript file missing in " << TAMREL_GOLDEN_DIR;
  ASSERT_FALSE(kGoldenFixtures.empty()) << "golden fixtures file missing in " << TAMREL_GOLDEN_DIR;
  const char* refresh = " (after an intended contract change: cmake --build <dir> --target bridgeprint_golden)";
  for (int attempt = 0; attempt < 2; ++attempt) {
    const ProgramRun typescript = run({"typescript"});
    EXPECT_EQ(typescript.status, 0);
    EXPECT_EQ(typescript.out, kGoldenTypescript) << "TypeScript output differs" << refresh;
    const ProgramRun fixtures = run({"fixtures"});
    EXPECT_EQ(fixtures.status, 0);
    EXPECT_EQ(fixtures.out, kGoldenFixtures) << "fixtures output differ" << refresh;
  }
}

TEST_F(BridgeprintCommandLine, ModeChoice) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const std::string* out;  // nullptr: nothing on standard output, usage on standard error
  };
  const Case cases[] = {
      {{}, 0, &kGoldenTypescript},
      {{"typescript"}, 0, &kGoldenTypescript},
      {{"typescript", "--help"}, 0, &kGoldenTypescript},
      {{"fixtures"}, 0, &kGoldenFixtures},
      {{"fixtures", "extra", "more"}, 0, &kGoldenFixtures},
      {{"Fixtures"}, 2, nullptr},
      {{"TYPESCRIPT"}, 2, nullptr},
      {{""}, 2, nullptr},
      {{"--help"}, 2, nullptr},
      {{"typescript "}, 2, nullptr},
      {{" fixtures"}, 2, nullptr},
      {{"fixture"}, 2, nullptr},
      {{"fixturesx"}, 2, nullptr},
      {{"--help", "typescript"}, 2, nullptr},
  };
  for (const Case& c : cases) {
    std::string label;
    for (const std::string& arg : c.args) label += "[" + arg + "]";
    const ProgramRun result = run(c.args);
    EXPECT_EQ(result.status, c.status) << label;
    if (c.out != nullptr) {
      EXPECT_EQ(result.out, *c.out) << label;
      EXPECT_EQ(result.err, "") << label;
    } else {
      EXPECT_EQ(result.out, "") << label;
      EXPECT_EQ(result.err, kUsage) << label;
    }
  }
}

TEST_F(BridgeprintCommandLine, FailedWriteIsReported) {
  for (const char* mode : {"typescript", "fixtures"}) {
    const ProgramRun result = run({mode}, "/dev/full");
    EXPECT_NE(result.status, 0) << mode;
    EXPECT_NE(result.status, -1) << mode << ": the program did not exit normally";
    EXPECT_NE(result.err.find("cannot write to standard output"), std::string::npos) << result.err;
  }
}

}  // namespace
