// One line for a Result in table-driven tests: the success value as the caller writes it, or the
// failure as "code: message", so a table row can expect either.
#pragma once

#include <string>

#include "base/command_error.h"

namespace tamrel::testing {

template <class T, class Write>
std::string result_text(const Result<T>& result, Write write) {
  if (!result) return result.error().code + ": " + result.error().message;
  return write(*result);
}

}  // namespace tamrel::testing
