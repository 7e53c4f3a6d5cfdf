# tamrel_add_subdirectories(): adds every direct subfolder that has a CMakeLists.txt, in name
# order, skipping the names given. New domain folders join the build without editing a list.
function(tamrel_add_subdirectories)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(child IN_LIST ARGN)
      continue()
    endif()
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# tamrel_add_domain(NAME [SOURCES ...] [LIBRARIES ...])
# One domain folder of the application library: a static library `tamrel_<NAME>` that links
# tamrel_base and what it names, and joins the aggregate target `tamrel_app`. A domain that so
# far holds only record declarations (headers) is an interface library. Tests of a domain link
# its own library, so one domain builds and tests without the others.
function(tamrel_add_domain name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
  if(NOT ARG_SOURCES)
    add_library(tamrel_${name} INTERFACE)
    target_include_directories(tamrel_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(tamrel_${name} INTERFACE tamrel_base ${ARG_LIBRARIES})
    set_property(GLOBAL APPEND PROPERTY TAMREL_APP_DOMAINS tamrel_${name})
    return()
  endif()
  add_library(tamrel_${name} STATIC ${ARG_SOURCES})
  target_include_directories(tamrel_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(tamrel_${name} PUBLIC tamrel_base ${ARG_LIBRARIES})
  tamrel_set_warnings(tamrel_${name})
  set_property(GLOBAL APPEND PROPERTY TAMREL_APP_DOMAINS tamrel_${name})
endfunction()
