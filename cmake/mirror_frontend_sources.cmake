# Mirrors the front end's sources into the build tree: removes what an earlier run copied
# (everything of DESTINATION/src except the generated TypeScript), then copies index.html, the
# configuration files and src/ and public/ again, so that a file deleted from the sources is
# gone from the build too. node_modules, dist and src/generated of the source tree are never
# copied.
#   cmake -DSOURCE=<frontend> -DDESTINATION=<build>/frontend -P mirror_frontend_sources.cmake
foreach(required SOURCE DESTINATION)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "mirror_frontend_sources.cmake needs -D${required}=...")
  endif()
endforeach()

file(MAKE_DIRECTORY ${DESTINATION}/src)
file(GLOB previous LIST_DIRECTORIES true ${DESTINATION}/src/* ${DESTINATION}/public)
list(FILTER previous EXCLUDE REGEX "/src/generated$")
if(previous)
  file(REMOVE_RECURSE ${previous})
endif()

file(GLOB top_files LIST_DIRECTORIES false ${SOURCE}/index.html ${SOURCE}/*.json ${SOURCE}/*.mjs ${SOURCE}/*.ts)
file(COPY ${top_files} DESTINATION ${DESTINATION})
file(GLOB source_entries LIST_DIRECTORIES true ${SOURCE}/src/*)
list(FILTER source_entries EXCLUDE REGEX "/src/generated$")
if(source_entries)
  file(COPY ${source_entries} DESTINATION ${DESTINATION}/src)
endif()
if(EXISTS ${SOURCE}/public)
  file(COPY ${SOURCE}/public DESTINATION ${DESTINATION})
endif()
