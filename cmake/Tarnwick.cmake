# tarnwick_unity(<target>)
# The target's files compile in batches of eight, one translation unit each: most of a file's
# compile time goes to the Qt, gtest and platform headers that its neighbours parse too. Files of
# one target therefore must not define the same name at namespace scope: the list of the target's
# files goes to unity_sources/<target>.txt, which the UnityNames check in ctest reads.
# The batch files include their sources by their path in the checkout (not an absolute path, as
# CMake's own unity files do), so a clone in another folder still finds them in the compiler
# cache. The batches are made when the folder's CMakeLists.txt is done, so sources added after
# the target's creation (core's sub-folders) join them.
function(tarnwick_unity target)
  if(TARNWICK_UNITY)
    cmake_language(EVAL CODE "cmake_language(DEFER CALL _tarnwick_unity_batches [[${target}]])")
  endif()
endfunction()

function(_tarnwick_unity_batches target)
  get_target_property(_all ${target} SOURCES)
  get_target_property(_dir ${target} SOURCE_DIR)
  set(_sources "")
  foreach(_src IN LISTS _all)
    if(NOT _src MATCHES "\\.cpp$")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH _src BASE_DIRECTORY "${_dir}" NORMALIZE OUTPUT_VARIABLE _abs)
    get_source_file_property(_skip "${_abs}" SKIP_UNITY_BUILD_INCLUSION)
    if(NOT _skip)
      list(APPEND _sources "${_abs}")
    endif()
  endforeach()
  list(SORT _sources)
  string(JOIN "\n" _listing ${_sources})
  file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/unity_sources/${target}.txt" CONTENT "${_listing}\n")
  set(_batch "")
  set(_index 0)
  list(LENGTH _sources _count)
  set(_n 0)
  foreach(_abs IN LISTS _sources)
    cmake_path(RELATIVE_PATH _abs BASE_DIRECTORY "${PROJECT_SOURCE_DIR}" OUTPUT_VARIABLE _rel)
    string(APPEND _batch "#include \"${_rel}\"\n")
    math(EXPR _n "${_n} + 1")
    math(EXPR _left "${_count} - ${_n}")
    math(EXPR _full "${_n} % 8")
    if(_full EQUAL 0 OR _left EQUAL 0)
      set(_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_batches/batch_${_index}.cpp")
      file(CONFIGURE OUTPUT "${_file}" CONTENT "${_batch}")
      target_sources(${target} PRIVATE "${_file}")
      set(_batch "")
      math(EXPR _index "${_index} + 1")
    endif()
  endforeach()
  set_source_files_properties(${_sources} PROPERTIES HEADER_FILE_ONLY ON)
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}")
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
  # In a batch a test file is an included file, and gcc warns of every TEST_F whose fixture lives
  # in the file's anonymous namespace; that is where the fixtures belong.
  target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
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
