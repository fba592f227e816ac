# tarnwick_library(<target> [QT] [DEPS <targets...>])
# A folder's library: every .cpp and .h of the folder (not of its subfolders). A folder that has
# no sources yet becomes an INTERFACE library so that dependants can already link it.
function(tarnwick_library target)
  cmake_parse_arguments(ARG "QT" "" "DEPS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  file(GLOB _headers CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  if(_sources)
    add_library(${target} STATIC ${_sources} ${_headers})
    target_include_directories(${target} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
    if(ARG_QT)
      set_target_properties(${target} PROPERTIES AUTOMOC ON)
      target_precompile_headers(${target} PRIVATE <QtWidgets/QtWidgets>)
    endif()
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE "${CMAKE_CURRENT_SOURCE_DIR}")
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# tarnwick_test(<name> SOURCES_DIR <dir> DEPS <targets...>)
# One test executable per folder: every .cpp below tests/<folder>, run under Qt's offscreen platform.
function(tarnwick_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT _sources)
    return()
  endif()
  add_executable(${name} ${_sources})
  set_target_properties(${name} PROPERTIES AUTOMOC ON RUNTIME_OUTPUT_DIRECTORY "${TARNWICK_RUN_DIR}")
  target_link_libraries(${name} PRIVATE tarnwick_testsupport ${ARG_DEPS})
  gtest_discover_tests(${name}
    WORKING_DIRECTORY "${TARNWICK_RUN_DIR}"
    DISCOVERY_MODE PRE_TEST
    # One value per property: discovery passes the properties on as a flat list, so a
    # ';'-separated value would be split into bogus property names.
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               TIMEOUT 300
               LABELS ${name})
endfunction()

include("${CMAKE_CURRENT_LIST_DIR}/FileVersion.cmake")
