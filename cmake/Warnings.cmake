# Warning flags shared by every target of the project.
# GCC 12 at -O2 reports -Wrestrict and -Wmaybe-uninitialized inside libstdc++'s own string
# concatenation and std::expected (known false positives of that compiler); they are silenced
# for optimised builds only, so the sanitized ci build still reports every real case.
function(tamrel_set_warnings target)
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wno-missing-field-initializers>
    $<$<AND:$<COMPILE_LANGUAGE:CXX>,$<CXX_COMPILER_ID:GNU>,$<NOT:$<CONFIG:Debug>>>:-Wno-restrict -Wno-maybe-uninitialized>
    $<$<COMPILE_LANGUAGE:C>:-Wall -Wextra>)
endfunction()
