# Embedding folders of files (the web front end, the window icons) into the program.
#
# The host tool `tamrel-embed-frontend` compresses every file of a folder with Brotli and writes
# an assembly file that pulls the compressed bytes in with .incbin, plus one C++ table (see
# cmake/embed_frontend/embed_frontend.cpp). Large front ends stay quick to build this way: the
# bytes never pass through the C++ compiler.
#
# tamrel_embed_folder(TARGET target NAME name FOLDER folder FUNCTION function
#                     [REQUIRE file...] [FILES file...])
#   Adds the generated sources to `target`. `function` names the generated accessor
#   `const EmbeddedAssetTable& tamrel::<function>()`. The embedding reruns only when a file of
#   the folder changes: the folder's files are the custom command's dependencies, found by a
#   glob that CMake re-checks at build time, or given with FILES for a folder that the build
#   itself makes.
include_guard(GLOBAL)

pkg_check_modules(TAMREL_BROTLI_ENCODER REQUIRED IMPORTED_TARGET GLOBAL libbrotlienc)
pkg_check_modules(TAMREL_BROTLI_DECODER REQUIRED IMPORTED_TARGET GLOBAL libbrotlidec)

add_executable(tamrel-embed-frontend ${CMAKE_CURRENT_LIST_DIR}/embed_frontend/embed_frontend.cpp)
target_link_libraries(tamrel-embed-frontend PRIVATE tamrel_base PkgConfig::TAMREL_BROTLI_ENCODER)
tamrel_set_warnings(tamrel-embed-frontend)

function(tamrel_embed_folder)
  cmake_parse_arguments(ARG "" "TARGET;NAME;FOLDER;FUNCTION" "REQUIRE;FILES" ${ARGN})
  foreach(required_argument TARGET NAME FOLDER FUNCTION)
    if(NOT ARG_${required_argument})
      message(FATAL_ERROR "tamrel_embed_folder: ${required_argument} is required")
    endif()
  endforeach()

  if(ARG_FILES)
    set(folder_files ${ARG_FILES})
  else()
    file(GLOB_RECURSE folder_files CONFIGURE_DEPENDS LIST_DIRECTORIES false "${ARG_FOLDER}/*")
  endif()

  set(output_dir ${CMAKE_CURRENT_BINARY_DIR}/embedded)
  set(blob ${output_dir}/${ARG_NAME}.blob)
  set(assembly ${output_dir}/${ARG_NAME}.S)
  set(table ${output_dir}/${ARG_NAME}.cpp)
  set(require_arguments)
  foreach(required_file IN LISTS ARG_REQUIRE)
    list(APPEND require_arguments --require ${required_file})
  endforeach()

  add_custom_command(
    OUTPUT ${blob} ${assembly} ${table}
    COMMAND tamrel-embed-frontend --folder ${ARG_FOLDER} --output-dir ${output_dir} --name ${ARG_NAME}
            --function ${ARG_FUNCTION} ${require_arguments}
    DEPENDS tamrel-embed-frontend ${folder_files}
    COMMENT "Embedding ${ARG_FOLDER}"
    VERBATIM)
  # The assembler does not report .incbin inputs as dependencies.
  set_source_files_properties(${assembly} PROPERTIES OBJECT_DEPENDS ${blob})
  target_sources(${ARG_TARGET} PRIVATE ${assembly} ${table})
endfunction()
