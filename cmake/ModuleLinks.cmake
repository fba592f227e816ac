# The module folders and the one link allowed between them. A module folder links framework
# (and Qt and the like), never another module folder: hr alone links hrcodes, whose code-table
# pages the HR frame hosts.
set(TARNWICK_MODULE_FOLDERS charging customer repair connection hr hrcodes documents)
set(TARNWICK_MODULE_LINKS_ALLOWED "hr>hrcodes")

# tarnwick_check_module_links()
# Fails the configure step when a module folder's library links another module folder's, other
# than the links allowed above. Reads the direct links of each module target (LINK_LIBRARIES and
# INTERFACE_LINK_LIBRARIES, $<LINK_ONLY:...> unwrapped); call it once every folder is read.
function(tarnwick_check_module_links)
  set(_refused)
  foreach(_module IN LISTS TARNWICK_MODULE_FOLDERS)
    if(NOT TARGET ${_module})
      continue()
    endif()
    get_target_property(_type ${_module} TYPE)
    set(_links)
    if(NOT _type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(_direct ${_module} LINK_LIBRARIES)
      if(_direct)
        list(APPEND _links ${_direct})
      endif()
    endif()
    get_target_property(_interface ${_module} INTERFACE_LINK_LIBRARIES)
    if(_interface)
      list(APPEND _links ${_interface})
    endif()
    foreach(_link IN LISTS _links)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" _link "${_link}")
      if(_link IN_LIST TARNWICK_MODULE_FOLDERS AND NOT _link STREQUAL _module
         AND NOT "${_module}>${_link}" IN_LIST TARNWICK_MODULE_LINKS_ALLOWED)
        list(APPEND _refused "${_module} -> ${_link}")
      endif()
    endforeach()
  endforeach()
  if(_refused)
    list(REMOVE_DUPLICATES _refused)
    list(JOIN _refused ", " _list)
    message(FATAL_ERROR "Module folders link other module folders: ${_list}. A module folder "
                        "links framework only (hr may link hrcodes); move what they share to framework/.")
  endif()
endfunction()
