# Sanitizer and optimisation settings chosen by the presets.
#   TAMREL_SANITIZE: a list drawn from address, undefined, thread (empty for none)
#   TAMREL_OPTIMIZE_DEBUG: build the Debug configuration with -O1 so sanitized tests stay fast
set(TAMREL_SANITIZE "" CACHE STRING "Sanitizers to build with (address;undefined or thread)")
option(TAMREL_OPTIMIZE_DEBUG "Use -O1 in Debug builds" OFF)

if(TAMREL_SANITIZE)
  list(JOIN TAMREL_SANITIZE "," _tamrel_sanitizers)
  add_compile_options(-fsanitize=${_tamrel_sanitizers} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${_tamrel_sanitizers})
  if("undefined" IN_LIST TAMREL_SANITIZE)
    add_compile_options(-fno-sanitize-recover=undefined)
  endif()
endif()

if(TAMREL_OPTIMIZE_DEBUG)
  string(APPEND CMAKE_C_FLAGS_DEBUG " -O1")
  string(APPEND CMAKE_CXX_FLAGS_DEBUG " -O1")
endif()
