// The kind of build, fixed when the program is built (the TAMREL_DEVELOPMENT_BUILD option):
// a development build carries the application identifier followed by ".dev", a release build
// the plain one. Nothing else of the application context differs between the two. The kinds and
// identifiers themselves are declared with the profile check (platform/application_profile.h).
// Constant; any thread.
#pragma once

#include "platform/application_profile.h"

namespace tamrel {

// The kind this program was built as.
BuildKind this_build_kind();

}  // namespace tamrel
