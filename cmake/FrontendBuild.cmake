# Building the web front end inside the CMake build, so that a fresh checkout needs no step of
# its own: the sources of frontend/ are mirrored into BUILD/frontend (node_modules and the
# built bundle stay out of the source tree), `npm ci` runs there whenever package.json or the
# lock file changed, and `vite build` writes BUILD/frontend/dist, which the program embeds.
#
# tamrel_build_frontend(DIST_FOLDER var DIST_STAMP var)
#   Sets `var`s to the bundle's folder and to the stamp file that the bundle's build touches,
#   for tamrel_embed_folder's FILES.
# tamrel_check_frontend_types()
#   Adds the target tamrel_frontend_typecheck (built by default): the generated TypeScript of
#   the wire contract (bridgeprint) and of every command's input and result
#   (tamrel-typescript-records) are written into BUILD/frontend/src/generated, then
#   `tsc --noEmit` checks the whole front end against them, so a call with the wrong shape
#   fails the build.
include_guard(GLOBAL)

find_program(TAMREL_NODE NAMES node nodejs)
find_program(TAMREL_NPM NAMES npm)
if(NOT TAMREL_NODE OR NOT TAMREL_NPM)
  message(FATAL_ERROR "The front end needs node and npm: run scripts/install-deps.")
endif()

set(TAMREL_FRONTEND_SOURCE ${PROJECT_SOURCE_DIR}/frontend)
set(TAMREL_FRONTEND_BUILD ${CMAKE_BINARY_DIR}/frontend)
set(TAMREL_FRONTEND_SOURCES_STAMP ${TAMREL_FRONTEND_BUILD}/sources.stamp)
set(TAMREL_FRONTEND_NPM_STAMP ${TAMREL_FRONTEND_BUILD}/npm-ci.stamp)
set(TAMREL_FRONTEND_DIST_STAMP ${TAMREL_FRONTEND_BUILD}/dist.stamp)

function(tamrel_build_frontend)
  cmake_parse_arguments(ARG "" "DIST_FOLDER;DIST_STAMP" "" ${ARGN})
  file(GLOB top_files CONFIGURE_DEPENDS LIST_DIRECTORIES false
       ${TAMREL_FRONTEND_SOURCE}/index.html ${TAMREL_FRONTEND_SOURCE}/*.json ${TAMREL_FRONTEND_SOURCE}/*.mjs
       ${TAMREL_FRONTEND_SOURCE}/*.ts)
  file(GLOB_RECURSE tree_files CONFIGURE_DEPENDS LIST_DIRECTORIES false
       ${TAMREL_FRONTEND_SOURCE}/src/* ${TAMREL_FRONTEND_SOURCE}/public/*)
  set(sources ${top_files} ${tree_files})
  list(FILTER sources EXCLUDE REGEX "/src/generated/")
  list(REMOVE_ITEM sources ${TAMREL_FRONTEND_SOURCE}/package-lock.json)

  add_custom_command(
    OUTPUT ${TAMREL_FRONTEND_SOURCES_STAMP}
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${TAMREL_FRONTEND_SOURCE} -DDESTINATION=${TAMREL_FRONTEND_BUILD}
            -P ${PROJECT_SOURCE_DIR}/cmake/mirror_frontend_sources.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${TAMREL_FRONTEND_SOURCES_STAMP}
    DEPENDS ${sources} ${PROJECT_SOURCE_DIR}/cmake/mirror_frontend_sources.cmake
    COMMENT "Mirroring the front end's sources"
    VERBATIM)

  add_custom_command(
    OUTPUT ${TAMREL_FRONTEND_NPM_STAMP}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TAMREL_FRONTEND_BUILD}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${TAMREL_FRONTEND_SOURCE}/package.json
            ${TAMREL_FRONTEND_SOURCE}/package-lock.json ${TAMREL_FRONTEND_BUILD}
    COMMAND ${TAMREL_NPM} ci --no-audit --no-fund --prefer-offline --loglevel=error
    COMMAND ${CMAKE_COMMAND} -E touch ${TAMREL_FRONTEND_NPM_STAMP}
    DEPENDS ${TAMREL_FRONTEND_SOURCE}/package.json ${TAMREL_FRONTEND_SOURCE}/package-lock.json
    WORKING_DIRECTORY ${TAMREL_FRONTEND_BUILD}
    COMMENT "Installing the front end's packages (npm ci)"
    VERBATIM)

  add_custom_command(
    OUTPUT ${TAMREL_FRONTEND_DIST_STAMP}
    COMMAND ${TAMREL_NODE} node_modules/vite/bin/vite.js build --logLevel warn
    COMMAND ${CMAKE_COMMAND} -E touch ${TAMREL_FRONTEND_DIST_STAMP}
    DEPENDS ${TAMREL_FRONTEND_SOURCES_STAMP} ${TAMREL_FRONTEND_NPM_STAMP}
    WORKING_DIRECTORY ${TAMREL_FRONTEND_BUILD}
    COMMENT "Building the front end (vite build)"
    VERBATIM)

  set(${ARG_DIST_FOLDER} ${TAMREL_FRONTEND_BUILD}/dist PARENT_SCOPE)
  set(${ARG_DIST_STAMP} ${TAMREL_FRONTEND_DIST_STAMP} PARENT_SCOPE)
endfunction()

function(tamrel_check_frontend_types)
  set(generated ${TAMREL_FRONTEND_BUILD}/src/generated)
  add_custom_command(
    OUTPUT ${generated}/native-contract.ts ${generated}/commands.ts
    COMMAND ${CMAKE_COMMAND} -E make_directory ${generated}
    COMMAND ${CMAKE_COMMAND} -DBRIDGEPRINT=$<TARGET_FILE:bridgeprint> -DMODE=typescript
            -DOUTPUT=${generated}/native-contract.ts -P ${PROJECT_SOURCE_DIR}/apps/bridgeprint/write_output.cmake
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
            $<TARGET_FILE:tamrel-typescript-records> --output ${generated}/commands.ts
    DEPENDS bridgeprint tamrel-typescript-records ${TAMREL_FRONTEND_SOURCES_STAMP}
    COMMENT "Generating the front end's contract and command types"
    VERBATIM)
  add_custom_command(
    OUTPUT ${TAMREL_FRONTEND_BUILD}/typecheck.stamp
    COMMAND ${TAMREL_NODE} node_modules/typescript/bin/tsc --noEmit -p tsconfig.json
    COMMAND ${CMAKE_COMMAND} -E touch ${TAMREL_FRONTEND_BUILD}/typecheck.stamp
    DEPENDS ${generated}/native-contract.ts ${generated}/commands.ts ${TAMREL_FRONTEND_SOURCES_STAMP}
            ${TAMREL_FRONTEND_NPM_STAMP}
    WORKING_DIRECTORY ${TAMREL_FRONTEND_BUILD}
    COMMENT "Checking the front end's types (tsc --noEmit)"
    VERBATIM)
  add_custom_target(tamrel_frontend_typecheck ALL DEPENDS ${TAMREL_FRONTEND_BUILD}/typecheck.stamp)
endfunction()
