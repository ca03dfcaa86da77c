# Helpers that turn a folder into a library or a test program, so that adding a file needs no
# CMake change.

# vexa_add_library(<name> DIR <folder> [DEPS <targets>...] [SEPARATE <files>...])
# Every .cpp below <folder> goes into the library; headers are included as "<subsystem>/<file>.h".
# The files compile in batches of eight, one translation unit each, so that the headers they share
# (the standard library, boost's signals, GLEW, glm, VTK, ITK) are parsed and compiled once per
# batch: about half the libraries' compile time. SEPARATE names the files (relative to <folder>)
# that compile alone because a file-local name of theirs (a helper, a layout constant) meets one
# of another file of the library, or a class of the project.
function(vexa_add_library name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS;SEPARATE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp ${ARG_DIR}/*.c)
  if(sources)
    add_library(${name} STATIC ${sources})
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    list(TRANSFORM ARG_SEPARATE PREPEND ${ARG_DIR}/)
    set_source_files_properties(${ARG_SEPARATE} TARGET_DIRECTORY ${name} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# Sets <out> to the words, each as a bracket argument, for writing into a generated CMake file.
function(vexa_bracket_words out)
  set(words "")
  foreach(word ${ARGN})
    string(APPEND words " [==[${word}]==]")
  endforeach()
  set(${out} "${words}" PARENT_SCOPE)
endfunction()

# vexa_add_test_folder(<name> DIR <folder> LABEL <label>... [DEPS <targets>...]
#                      [SPLIT_SUITES <suite>...] [LONG_SUITES <suite>...] [UNITY] [OPTIMISED])
# One GoogleTest program from every .cpp in <folder> (not recursive), registered with CTest under
# its labels ("headless", "gl", "tsan") so that the kinds can be run apart: one test per suite,
# found when CTest starts, so a new suite needs no CMake change (cmake/DiscoverTestSuites.cmake).
# SPLIT_SUITES names suites whose cases are long enough to run one process each. A GL program's
# suites each run under an X server of their own (scripts/run-gl-tests.sh), so they can run side
# by side; the GL fixture makes its context once per process. LONG_SUITES names suites that take
# minutes, mostly waiting, whose cases stay in one process: they start first.
# UNITY compiles the files in batches of eight, so that GoogleTest's headers are parsed and
# compiled once per batch instead of once per file (about a quarter of the test files' compile
# time). A batch is one translation unit: a file whose file-local helpers share a name with another
# file's in the folder wraps its content in a namespace named after the file; a file that cannot
# share a unit (system headers with macros) is kept out with SKIP_UNITY_BUILD_INCLUSION.
# The sanitizer build compiles test code unoptimised: it calls the program's code and checks what
# comes back, and -O1 with the address sanitizer took a third of its compile time. OPTIMISED keeps
# the build's level, for programs that instantiate ITK's templates (images, filters, transforms):
# the linker may keep the test code's copy of a template for the program's code too, and an
# unoptimised one made a registration case more than twice as slow; and for programs whose own
# code does much of the work, such as the program tests' reading of the window's pixels.
function(vexa_add_test_folder name)
  cmake_parse_arguments(ARG "UNITY;OPTIMISED" "DIR" "LABEL;DEPS;SPLIT_SUITES;LONG_SUITES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  if(VEXA_SANITIZE AND NOT ARG_OPTIMISED)
    target_compile_options(${name} PRIVATE $<$<CONFIG:Debug>:-O0>)
  endif()
  if(ARG_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    # A batch includes the test files, so GCC takes their fixtures in anonymous namespaces for
    # ones in a header and warns about every test deriving from them.
    target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} vexa_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  set(runner "")
  if("gl" IN_LIST ARG_LABEL)
    set(runner ${CMAKE_SOURCE_DIR}/scripts/run-gl-tests.sh ${CMAKE_BINARY_DIR}/gl-passed-on-retry.txt)
  endif()
  vexa_bracket_words(labels ${ARG_LABEL})
  vexa_bracket_words(runner ${runner})
  vexa_bracket_words(split_suites ${ARG_SPLIT_SUITES})
  vexa_bracket_words(long_suites ${ARG_LONG_SUITES})
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites_include.cmake)
  set(tests_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake)
  # System libraries (fontconfig, Mesa, dbus) keep memory to the end; ctest run by hand needs the
  # same suppressions as test.sh.
  file(GENERATE OUTPUT ${include_file} CONTENT
"include([==[${CMAKE_SOURCE_DIR}/cmake/DiscoverTestSuites.cmake]==])
if(EXISTS [==[$<TARGET_FILE:${name}>]==])
  vexa_write_suite_tests(NAME [==[${name}]==] PROGRAM [==[$<TARGET_FILE:${name}>]==]
    TESTS_FILE [==[${tests_file}]==] WORKING_DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==]
    LABELS ${labels} RUNNER ${runner} SPLIT_SUITES ${split_suites} LONG_SUITES ${long_suites}
    ENVIRONMENT [==[LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0]==])
  include([==[${tests_file}]==])
else()
  add_test([==[${name}_NOT_BUILT]==] [==[${name}_NOT_BUILT]==])
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
