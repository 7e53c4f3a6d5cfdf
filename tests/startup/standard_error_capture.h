// Captures what the process writes to standard error while the object lives (file descriptor 2
// is pointed at a temporary file and put back at the end). One test thread at a time.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/temporary_directory.h"

namespace tamrel::testing {

class StandardErrorCapture {
 public:
  StandardErrorCapture() {
    std::fflush(stderr);
    saved_ = ::dup(2);
    const int file = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ::dup2(file, 2);
    ::close(file);
  }
  StandardErrorCapture(const StandardErrorCapture&) = delete;
  StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;
  ~StandardErrorCapture() { restore(); }

  // Puts standard error back and answers what was written meanwhile.
  std::string finish() {
    restore();
    std::ifstream in(path_);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, 2);
    ::close(saved_);
    saved_ = -1;
  }

  TemporaryDirectory directory_;
  std::string path_ = (directory_ / "stderr").string();
  int saved_ = -1;
};

}  // namespace tamrel::testing
