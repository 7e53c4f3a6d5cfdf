#include "base/command_error.h"
