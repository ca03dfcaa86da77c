# Helpers that turn a folder into a library or a test program, so that adding a file needs no
# CMake change.

# vexa_add_library(<name> DIR <folder> [DEPS <targets>...])
# Every .cpp below <folder> goes into the library; headers are included as "<subsystem>/<file>.h".
function(vexa_add_library name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp ${ARG_DIR}/*.c)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# vexa_add_test_folder(<name> DIR <folder> LABEL <label>... [DEPS <targets>...])
# One GoogleTest program from every .cpp in <folder> (not recursive); each test is registered
# with CTest under its labels ("headless", "gl", "tsan") so that the kinds can be run apart.
function(vexa_add_test_folder name)
  cmake_parse_arguments(ARG "" "DIR" "LABEL;DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  list(GET ARG_LABEL 0 first_label)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} vexa_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES LABELS ${first_label}
      # System libraries (fontconfig, Mesa, dbus) keep memory to the end; ctest run by hand needs
      # the same suppressions as test.sh.
      ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
    TEST_PREFIX "${name}.")
  # Discovery passes a single label through; a script run after it gives the tests all of them.
  list(LENGTH ARG_LABEL label_count)
  if(label_count GREATER 1)
    set(labels_script ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
    file(WRITE ${labels_script} "set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${ARG_LABEL}\")\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_script})
  endif()
endfunction()
