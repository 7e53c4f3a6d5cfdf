# Warning flags shared by every target of the project.
# GCC 12 at -O2 (and under ThreadSanitizer's instrumentation) reports -Wrestrict and
# -Wmaybe-uninitialized inside libstdc++'s own string concatenation and std::expected (known false
# positives of that compiler); they are silenced for those builds only, so the ci build still
# reports every real case.
if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug" OR "thread" IN_LIST TAMREL_SANITIZE)
  set(TAMREL_QUIET_LIBSTDCXX_FALSE_POSITIVES ON)
endif()
function(tamrel_set_warnings target)
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wno-missing-field-initializers>
    $<$<COMPILE_LANGUAGE:C>:-Wall -Wextra>)
  if(TAMREL_QUIET_LIBSTDCXX_FALSE_POSITIVES AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-restrict -Wno-maybe-uninitialized>)
  endif()
endfunction()
