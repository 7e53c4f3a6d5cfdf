#include "startup/build_kind.h"

#ifndef TAMREL_DEVELOPMENT_BUILD
#error "TAMREL_DEVELOPMENT_BUILD must be defined to 0 or 1 by the build"
#endif

namespace tamrel {

BuildKind this_build_kind() {
  return TAMREL_DEVELOPMENT_BUILD ? BuildKind::Development : BuildKind::Release;
}

}  // namespace tamrel
