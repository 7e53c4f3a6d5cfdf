# The benchmark catalogue that `scripts/bench` runs.
#
#   tamrel_benchmark(NAME name COMMAND program-or-script [args...] TARGETS "line<=X" ...)
#
# registers one benchmark: the command that runs it (generator expressions allowed, e.g.
# $<TARGET_FILE:json_bench>) and, for each ratio line it prints, the most the ratio may be. A
# ratio line is "<line>: N.NNx (<peer>)", always our figure over the peer's; a target written as
# "<line> (<peer>)<=X" holds only for the line with that peer, "<line><=X" for every line of that
# name. Lines without a target are shown in the table and not judged. Each benchmark declares its
# targets here, beside its code, so the catalogue holds the only copy.
#
# tamrel_write_benchmark_catalogue() writes the catalogue to <build>/bench/benchmarks.tsv, one
# line per benchmark: name, TAB, the command as a shell word list, TAB, the targets joined by "|".
function(tamrel_benchmark)
  cmake_parse_arguments(ARG "" "NAME" "COMMAND;TARGETS" ${ARGN})
  if(NOT ARG_NAME OR NOT ARG_COMMAND)
    message(FATAL_ERROR "tamrel_benchmark needs NAME and COMMAND")
  endif()
  set(words "")
  foreach(word IN LISTS ARG_COMMAND)
    string(REPLACE "'" "'\\''" word "${word}")
    string(APPEND words " '${word}'")
  endforeach()
  string(STRIP "${words}" words)
  string(REPLACE ";" "|" targets "${ARG_TARGETS}")
  set_property(GLOBAL APPEND PROPERTY TAMREL_BENCHMARK_LINES "${ARG_NAME}\t${words}\t${targets}")
endfunction()

function(tamrel_write_benchmark_catalogue)
  get_property(lines GLOBAL PROPERTY TAMREL_BENCHMARK_LINES)
  set(content "")
  foreach(line IN LISTS lines)
    string(APPEND content "${line}\n")
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/bench/benchmarks.tsv CONTENT "${content}")
endfunction()
