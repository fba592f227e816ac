# tarnwick_unity(<target>)
# The target's files compile in batches of eight, one translation unit each: most of a file's
# compile time goes to the Qt, gtest and platform headers that its neighbours parse too. Files of
# one target therefore must not define the same name at namespace scope: the list of the target's
# files goes to unity_sources/<target>.txt, which the UnityNames check in ctest reads.
function(tarnwick_unity target)
  if(TARNWICK_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/unity_sources/${target}.txt"
         CONTENT "$<JOIN:$<FILTER:$<TARGET_PROPERTY:${target},SOURCES>,INCLUDE,\\.cpp$>,\n>\n")
  endif()
endfunction()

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
      tarnwick_unity(${target})
      # One precompiled Qt Widgets header for every Qt library (they compile with the same
      # flags and definitions): the platform layer's, built once.
      if(target STREQUAL "platform")
        target_precompile_headers(${target} PRIVATE <QtWidgets/QtWidgets>)
      else()
        target_precompile_headers(${target} REUSE_FROM platform)
      endif()
    endif()
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE "${CMAKE_CURRENT_SOURCE_DIR}")
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# tarnwick_test(<name> [LABELS <labels...>] DEPS <targets...>)
# One test executable per folder: every .cpp of the folder (not of its subfolders), run under
# Qt's offscreen platform. Every test carries the label <name> and the LABELS given, and the
# target suites_<label> builds every test executable of a label. The label outside-bytes marks
# the suites of the code that reads bytes from outside (the network, files the user or a server
# hands over); the sanitizer run in CI builds and runs exactly those (scripts/asan ci).
function(tarnwick_test name)
  cmake_parse_arguments(ARG "" "" "LABELS;DEPS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT _sources)
    return()
  endif()
  add_executable(${name} ${_sources})
  set_target_properties(${name} PROPERTIES AUTOMOC ON RUNTIME_OUTPUT_DIRECTORY "${TARNWICK_RUN_DIR}")
  tarnwick_unity(${name})
  # Test code needs neither speed nor a debugger's view of its locals: optimised lightly and with
  # line tables only (a backtrace still names file and line), it compiles in half the time. The
  # code under test keeps the preset's flags.
  if(CMAKE_BUILD_TYPE MATCHES "^(RelWithDebInfo|Release)$")
    target_compile_options(${name} PRIVATE -O1 -g1)
  endif()
  target_link_libraries(${name} PRIVATE tarnwick_testsupport ${ARG_DEPS})
  gtest_discover_tests(${name}
    WORKING_DIRECTORY "${TARNWICK_RUN_DIR}"
    DISCOVERY_MODE PRE_TEST
    # One value per property: discovery passes the properties on as a flat list, so a
    # ';'-separated value would be split into bogus property names.
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               TIMEOUT 300
               LABELS ${name})
  if(ARG_LABELS)
    # The further labels, for the same reason, from a file that ctest reads after the list of
    # discovered tests (<name>_TESTS); an executable that was not built fails under its labels.
    set(_labels "${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake")
    string(JOIN ";" _all ${name} ${ARG_LABELS})
    file(CONFIGURE OUTPUT "${_labels}" CONTENT [[
if(@name@_TESTS)
  set_tests_properties(${@name@_TESTS} PROPERTIES LABELS "@_all@")
else()
  set_tests_properties(@name@_NOT_BUILT PROPERTIES LABELS "@_all@")
endif()
]] @ONLY)
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_labels}")
  endif()
  foreach(_label IN LISTS ARG_LABELS)
    if(NOT TARGET suites_${_label})
      add_custom_target(suites_${_label})
    endif()
    add_dependencies(suites_${_label} ${name})
  endforeach()
endfunction()

include("${CMAKE_CURRENT_LIST_DIR}/FileVersion.cmake")
