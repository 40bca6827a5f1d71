# System libraries the program takes in whole rather than loads at start.
#
# Every shared library the loader maps costs the start its mapping, its symbol lookups and
# the pages its relocations write, whether or not the loopback shell ever calls it. A target
# that sets BRINKEL_STATIC_SYSTEM_LIBRARIES links these from their archives where the system
# has them; everything else (tests, the loaded modules) keeps the shared libraries.

define_property(TARGET PROPERTY BRINKEL_STATIC_SYSTEM_LIBRARIES
  BRIEF_DOCS "Link the system libraries of brinkel_system_library from their archives")

# brinkel_system_library(<name> SHARED <imported target> ARCHIVES <file names>... [NEEDS <libs>...])
# Declares the interface target <name>: the shared <imported target>, or for a target that
# asks for it, the archives (in link order) and what they need of the system besides.
function(brinkel_system_library name)
  cmake_parse_arguments(ARG "" "SHARED" "ARCHIVES;NEEDS" ${ARGN})
  set(archives "")
  foreach(archive IN LISTS ARG_ARCHIVES)
    string(MAKE_C_IDENTIFIER "BRINKEL_ARCHIVE_${archive}" variable)
    find_library(${variable} NAMES ${archive})
    if(NOT ${variable})
      message(STATUS "${name}: no ${archive}; the program loads the shared library")
      set(archives "")
      break()
    endif()
    list(APPEND archives "${${variable}}")
  endforeach()

  add_library(${name} INTERFACE)
  get_target_property(includes ${ARG_SHARED} INTERFACE_INCLUDE_DIRECTORIES)
  if(includes)
    target_include_directories(${name} SYSTEM INTERFACE ${includes})
  endif()
  if(NOT archives)
    target_link_libraries(${name} INTERFACE ${ARG_SHARED})
    return()
  endif()
  # Evaluated on the target being linked, whichever library passed the requirement on.
  set(wants_static "$<BOOL:$<TARGET_PROPERTY:BRINKEL_STATIC_SYSTEM_LIBRARIES>>")
  foreach(item IN LISTS archives ARG_NEEDS)
    target_link_libraries(${name} INTERFACE "$<${wants_static}:${item}>")
  endforeach()
  target_link_libraries(${name} INTERFACE "$<$<NOT:${wants_static}>:${ARG_SHARED}>")
endfunction()
