// AppPaths lives in paths/app_paths.h; this header keeps the old include working for callers
// that still use it. New code includes paths/app_paths.h.
#pragma once

#include "paths/app_paths.h"
