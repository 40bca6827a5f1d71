# Common compile settings and the helpers that declare one library per src/ directory
# and one test binary per tests/ directory.

add_library(brinkel_options INTERFACE)
target_compile_options(brinkel_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor)
if(BRINKEL_WERROR)
  target_compile_options(brinkel_options INTERFACE -Werror)
  # g++ 12 reports -Wrestrict inside libstdc++'s string code at -O2/-O3 where no overlap
  # exists (GCC bug 105329); it stays a warning there.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(brinkel_options INTERFACE -Wno-error=restrict)
  endif()
endif()
if(BRINKEL_SANITIZE)
  target_compile_options(brinkel_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(brinkel_options INTERFACE -fsanitize=address,undefined)
endif()

# brinkel_test_hook_sources(<sources>...), called where their target is declared.
# Only the few sources that read a test build's hooks see the definition: every other object
# compiles alike with and without the hooks, so that one build's objects serve the other's
# from the compiler cache.
function(brinkel_test_hook_sources)
  if(BRINKEL_TEST_HOOKS)
    set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_DEFINITIONS BRINKEL_TEST_HOOKS=1)
  endif()
endfunction()

# brinkel_export_headers(<name> <dir relative to src> <recurse>)
# A library offers only its own directory's headers, under their paths from src/, through a
# tree of links of its own; a file that includes a header of a layer its library does not
# name fails to compile.
function(brinkel_export_headers name dir recurse)
  set(src_root "${PROJECT_SOURCE_DIR}/src")
  if(recurse)
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE "${src_root}" "${src_root}/${dir}/*.hpp")
  else()
    file(GLOB headers CONFIGURE_DEPENDS RELATIVE "${src_root}" "${src_root}/${dir}/*.hpp")
  endif()
  set(export_root "${PROJECT_BINARY_DIR}/include/${name}")
  file(REMOVE_RECURSE "${export_root}")
  foreach(header IN LISTS headers)
    get_filename_component(header_dir "${export_root}/${header}" DIRECTORY)
    file(MAKE_DIRECTORY "${header_dir}")
    file(CREATE_LINK "${src_root}/${header}" "${export_root}/${header}" SYMBOLIC)
  endforeach()
  file(MAKE_DIRECTORY "${export_root}")
  set(brinkel_export_root "${export_root}" PARENT_SCOPE)
endfunction()

# brinkel_library(<name> DIR <dir relative to src> [RECURSE] [DEPS <targets>...])
# Every .cpp directly in the directory belongs to the library, so a subdirectory that is
# a layer of its own needs its own library; RECURSE takes in the subdirectories too.
function(brinkel_library name)
  cmake_parse_arguments(ARG "RECURSE" "DIR" "DEPS" ${ARGN})
  if(ARG_RECURSE)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/${ARG_DIR}/*.cpp")
  else()
    file(GLOB sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/${ARG_DIR}/*.cpp")
  endif()
  brinkel_export_headers(${name} "${ARG_DIR}" "${ARG_RECURSE}")
  if(NOT sources)
    # Headers only, so far.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${brinkel_export_root}")
    target_link_libraries(${name} INTERFACE brinkel_options ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${brinkel_export_root}")
  target_link_libraries(${name} PUBLIC brinkel_options ${ARG_DEPS})
endfunction()

# brinkel_test(<name> DIR <dir relative to tests> DEPS <targets>...)
function(brinkel_test name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/${ARG_DIR}/*.cpp")
  # The shared test doubles are a library of their own (brinkel_test_doubles), not tests.
  list(FILTER sources EXCLUDE REGEX "/tests/support/doubles/")
  if(NOT sources)
    message(STATUS "${name}: no test sources yet")
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/src" "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PRIVATE brinkel_options ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(BRINKEL_TEST_HOOKS)
    target_compile_definitions(${name} PRIVATE BRINKEL_TEST_HOOKS=1)
  endif()
  # A test that hangs fails after two minutes instead of holding up the whole run.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
    PROPERTIES TIMEOUT 120)
endfunction()

# The program's allocator. Decoding answers and cache rows makes many small strings, which
# mimalloc serves much faster than glibc's malloc. Linked even where nothing names it, so
# that it replaces malloc for the whole process; sanitizer builds keep their own allocator.
# BRINKEL_MIMALLOC lets the program's entry point tune it.
function(brinkel_use_program_allocator target)
  if(NOT BRINKEL_SANITIZE)
    find_package(mimalloc 2.0 REQUIRED)
    target_link_libraries(${target} PRIVATE "-Wl,--push-state,--no-as-needed" mimalloc "-Wl,--pop-state")
    target_compile_definitions(${target} PRIVATE BRINKEL_MIMALLOC=1)
  endif()
endfunction()
