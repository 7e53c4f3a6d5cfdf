# Writes the header holding the git commit the library is built from (40 zeros outside a git
# checkout). Run at every build; the header is rewritten only when the commit changes, so an
# unchanged tree recompiles nothing.
execute_process(COMMAND git -C "${SOURCE_DIR}" rev-parse HEAD
                OUTPUT_VARIABLE revision OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE status ERROR_QUIET)
if(NOT status EQUAL 0 OR NOT revision MATCHES "^[0-9a-f]+$")
  set(revision "0000000000000000000000000000000000000000")
endif()
set(content "// Generated at build time: the source revision of the morvane library.\n#pragma once\n\nnamespace morvane {\ninline constexpr char kMorvaneSourceRevision[] = \"${revision}\";\n}  // namespace morvane\n")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" previous)
else()
  set(previous "")
endif()
if(NOT previous STREQUAL content)
  file(WRITE "${OUTPUT}" "${content}")
endif()
