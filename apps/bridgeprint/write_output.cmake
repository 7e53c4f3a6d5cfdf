# Runs bridgeprint in one mode and puts its standard output at OUTPUT, replacing the file only
# after a successful run, so a failed run never leaves a truncated contract behind.
#   cmake -DBRIDGEPRINT=<program> -DMODE=<typescript|fixtures> -DOUTPUT=<file> -P write_output.cmake
foreach(required BRIDGEPRINT MODE OUTPUT)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "write_output.cmake needs -D${required}=...")
  endif()
endforeach()

get_filename_component(output_dir "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${output_dir}")
set(partial "${OUTPUT}.partial")
execute_process(
  COMMAND "${BRIDGEPRINT}" "${MODE}"
  OUTPUT_FILE "${partial}"
  ERROR_VARIABLE errors
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE "${partial}")
  message(FATAL_ERROR "bridgeprint ${MODE} failed (${status}): ${errors}")
endif()
file(RENAME "${partial}" "${OUTPUT}")
