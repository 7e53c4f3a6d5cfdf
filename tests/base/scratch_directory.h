// The former name of the shared test directory, kept for the test folders that still include it;
// new code includes "tests/support/temporary_directory.h" and names TemporaryDirectory.
#pragma once

#include "tests/support/temporary_directory.h"

namespace tamrel::testing {

using ScratchDirectory = TemporaryDirectory;

}  // namespace tamrel::testing
