# tarnwick_unity(<target>)
# The target's files compile in batches, one translation unit each: most of a file's compile time
# goes to the Qt, gtest and platform headers and to the templates that its neighbours use too, so
# a whole build is fastest with few batches. A target's files are shared out evenly over as few
# batches as hold at most TARNWICK_UNITY_BATCH files each. Files of one target therefore must not
# define the same name at namespace scope: the list of the target's files goes to
# unity_sources/<target>.txt, which the UnityNames check in ctest reads.
# The batch files include their sources by their path in the checkout (not an absolute path, as
# CMake's own unity files do), so a clone in another folder still finds them in the compiler
# cache. The batches are made when the folder's CMakeLists.txt is done, so sources added after
# the target's creation (core's sub-folders) join them.
set(TARNWICK_UNITY_BATCH 16 CACHE STRING "The most files of a target that compile as one batch")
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
  list(LENGTH _sources _count)
  if(_count EQUAL 0)
    return()
  endif()
  math(EXPR _batches "(${_count} + ${TARNWICK_UNITY_BATCH} - 1) / ${TARNWICK_UNITY_BATCH}")
  # Batches of an earlier configuration that had more of them go.
  file(GLOB _made "${CMAKE_CURRENT_BINARY_DIR}/${target}_batches/batch_*.cpp")
  foreach(_old IN LISTS _made)
    string(REGEX MATCH "batch_([0-9]+)\\.cpp$" _ "${_old}")
    if(CMAKE_MATCH_1 GREATER_EQUAL _batches)
      file(REMOVE "${_old}")
    endif()
  endforeach()
  set(_n 0)
  foreach(_index RANGE 1 ${_batches})
    # Files n (counted from 0) with n * batches / count = index - 1: sizes differ by one at most.
    set(_batch "")
    while(_n LESS _count)
      math(EXPR _of "${_n} * ${_batches} / ${_count} + 1")
      if(NOT _of EQUAL _index)
        break()
      endif()
      list(GET _sources ${_n} _abs)
      cmake_path(RELATIVE_PATH _abs BASE_DIRECTORY "${PROJECT_SOURCE_DIR}" OUTPUT_VARIABLE _rel)
      string(APPEND _batch "#include \"${_rel}\"\n")
      math(EXPR _n "${_n} + 1")
    endwhile()
    math(EXPR _file_index "${_index} - 1")
    set(_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_batches/batch_${_file_index}.cpp")
    file(CONFIGURE OUTPUT "${_file}" CONTENT "${_batch}")
    target_sources(${target} PRIVATE "${_file}")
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
    tarnwick_unity(${target})
    if(ARG_QT)
      set_target_properties(${target} PROPERTIES AUTOMOC ON)
      # With clang, one precompiled Qt Widgets header for every Qt library (they compile with the
      # same flags and definitions): the platform layer's, built once. gcc's precompiled header
      # of it is larger than the headers a batch reads and takes longer to load than to parse.
      if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        if(target STREQUAL "platform")
          target_precompile_headers(${target} PRIVATE <QtWidgets/QtWidgets>)
        else()
          target_precompile_headers(${target} REUSE_FROM platform)
        endif()
      endif()
    endif()
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE "${CMAKE_CURRENT_SOURCE_DIR}")
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# tarnwick_test_code(<target>)
# A target of test code (a suite, or a library the suites share) compiles in batches, with flags
# of its own: it needs neither speed nor a debugger's view of its locals, so unoptimised and with
# line tables only (a backtrace still names file and line), it compiles in a fraction of the
# time it takes with the preset's flags. The code under test keeps the preset's flags.
function(tarnwick_test_code target)
  tarnwick_unity(${target})
  if(CMAKE_BUILD_TYPE MATCHES "^(RelWithDebInfo|Release)$")
    target_compile_options(${target} PRIVATE -O0 -g1)
  endif()
  # In a batch a test file is an included file, and gcc warns of every TEST_F whose fixture lives
  # in the file's anonymous namespace; that is where the fixtures belong.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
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
  tarnwick_test_code(${name})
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
