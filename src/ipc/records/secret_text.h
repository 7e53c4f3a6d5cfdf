// The secret types live in src/base/secret.h; this header keeps older includes working.
#pragma once

#include "base/secret.h"
