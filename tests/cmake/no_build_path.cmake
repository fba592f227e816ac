# cmake -DOBJCOPY=... -DBUILD_DIR=... -DSCRATCH=<folder> -DCLIENT=<program> -DREADER=<program>
#       -DKEEPER=<program> -P no_build_path.cmake
# Fails when a delivered program names a path of the build folder, in ASCII or UTF-16 (Qt's
# string literals): a program found there would be run from a folder that need not exist where
# the client runs. Debug information, which names the build's folders but is never loaded, is
# stripped from a copy first.
string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" _pattern "${BUILD_DIR}")
# A folder of this run's own: a second test run over the same build may be copying beside it.
string(RANDOM LENGTH 12 _run)
set(SCRATCH "${SCRATCH}/${_run}")
file(MAKE_DIRECTORY "${SCRATCH}")
foreach(_program IN ITEMS "${CLIENT}" "${READER}" "${KEEPER}")
  get_filename_component(_name "${_program}" NAME)
  set(_loaded "${SCRATCH}/${_name}")
  execute_process(COMMAND "${OBJCOPY}" --strip-debug "${_program}" "${_loaded}" RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "objcopy could not copy ${_program}")
  endif()
  foreach(_encoding UTF-8 UTF-16LE)
    file(STRINGS "${_loaded}" _hits ENCODING ${_encoding} REGEX "${_pattern}")
    if(_hits)
      message(FATAL_ERROR "${_program} names the build folder (${_encoding}): ${_hits}")
    endif()
  endforeach()
endforeach()
# The search reads what it should: the client names its reader and its keeper, in UTF-16.
get_filename_component(_client "${CLIENT}" NAME)
foreach(_named IN ITEMS tarnwick-sheet-reader tarnwick-reader-keeper)
  file(STRINGS "${SCRATCH}/${_client}" _found ENCODING UTF-16LE REGEX "${_named}")
  if(NOT _found)
    message(FATAL_ERROR "the name ${_named} was not found in ${CLIENT}: the search reads nothing")
  endif()
endforeach()
file(REMOVE_RECURSE "${SCRATCH}")
message(STATUS "no build path in ${CLIENT}, ${READER} and ${KEEPER}")
