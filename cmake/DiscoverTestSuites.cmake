# Included by CTest before a run (see vexa_add_test_folder): lists the suites of one GoogleTest
# program and writes one test per suite into TESTS_FILE, so that a program's start-up (and a GL
# program's context) is paid once per suite instead of once per test. The list is made again only
# when the program or these scripts are newer than it.
#
# vexa_write_suite_tests(NAME <name> PROGRAM <program> TESTS_FILE <file> WORKING_DIRECTORY <dir>
#                        LABELS <label>... [ENVIRONMENT <var=value>...] [RUNNER <command>...]
#                        [SPLIT_SUITES <suite>...] [LONG_SUITES <suite>...])
# Tests are named "<name>.<Suite>" and run "<runner> <program> --gtest_filter=<Suite>.*" with
# GoogleTest's default output, so that a failing or crashing case names itself in the test's
# output. A suite in SPLIT_SUITES, whose cases are long, becomes one test per case instead
# ("<name>.<Suite>.<Case>"), so that they can run side by side; before CTest has timed them, they
# start before the rest, so that a long case does not begin last while the other processors idle.
# A suite in LONG_SUITES, whose cases must run one after another and which spends its time waiting
# on peers, stays one test and starts first, before CTest has timed it. Every other test takes one
# of the "processors" of a resource file (./test.sh gives one a processor and CTest one job more),
# so that a waiting suite runs beside as many busy tests as there are processors.
cmake_policy(VERSION 3.22)  # CTest reads this with no policies set; IN_LIST needs them
function(vexa_write_suite_tests)
  cmake_parse_arguments(ARG "" "NAME;PROGRAM;TESTS_FILE;WORKING_DIRECTORY"
    "LABELS;ENVIRONMENT;RUNNER;SPLIT_SUITES;LONG_SUITES" ${ARGN})
  set(tests_file "${ARG_TESTS_FILE}")
  if(EXISTS "${tests_file}" AND "${tests_file}" IS_NEWER_THAN "${ARG_PROGRAM}"
     AND "${tests_file}" IS_NEWER_THAN "${CMAKE_CURRENT_LIST_FILE}"
     AND "${tests_file}" IS_NEWER_THAN "${CMAKE_CURRENT_FUNCTION_LIST_FILE}")
    return()
  endif()
  execute_process(COMMAND "${ARG_PROGRAM}" --gtest_list_tests
    WORKING_DIRECTORY "${ARG_WORKING_DIRECTORY}"
    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result
    TIMEOUT 120)
  set(command "")
  foreach(word IN LISTS ARG_RUNNER ARG_PROGRAM)
    string(APPEND command " [==[${word}]==]")
  endforeach()
  set(properties "LABELS [==[${ARG_LABELS}]==] WORKING_DIRECTORY [==[${ARG_WORKING_DIRECTORY}]==]")
  if(ARG_ENVIRONMENT)
    string(APPEND properties " ENVIRONMENT [==[${ARG_ENVIRONMENT}]==]")
  endif()

  set(content "")
  if(NOT result EQUAL 0)
    # A program that cannot list its tests fails one test that shows why, instead of stopping
    # every other program's tests.
    file(WRITE "${tests_file}.error" "${ARG_PROGRAM} --gtest_list_tests failed (${result}):\n${listing}${errors}")
    string(APPEND content "add_test([==[${ARG_NAME}.list_tests]==] sh -c [==[cat \"$1\"; exit 1]==] sh"
      " [==[${tests_file}.error]==])\n"
      "set_tests_properties([==[${ARG_NAME}.list_tests]==] PROPERTIES LABELS [==[${ARG_LABELS}]==])\n")
    file(WRITE "${tests_file}" "${content}")
    return()
  endif()

  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suite "")
  foreach(line IN LISTS lines)
    # A suite line is "Suite." or "Prefix/Suite/0.", perhaps followed by "  # TypeParam = ...";
    # its cases follow on indented lines.
    if(line MATCHES "^([^ #][^ ]*)\\.( +#.*)?$")
      set(suite "${CMAKE_MATCH_1}")
      if(suite IN_LIST ARG_SPLIT_SUITES)
        continue()
      endif()
      set(test "${ARG_NAME}.${suite}")
      set(filter "${suite}.*")
    elseif(line MATCHES "^  ([^ ]+)" AND suite IN_LIST ARG_SPLIT_SUITES)
      set(test "${ARG_NAME}.${suite}.${CMAKE_MATCH_1}")
      set(filter "${suite}.${CMAKE_MATCH_1}")
    else()
      continue()
    endif()
    string(APPEND content "add_test([==[${test}]==]${command} [==[--gtest_filter=${filter}]==])\n"
      "set_tests_properties([==[${test}]==] PROPERTIES ${properties})\n")
    if(suite IN_LIST ARG_SPLIT_SUITES)
      string(APPEND content "set_tests_properties([==[${test}]==] PROPERTIES COST 30)\n")
    endif()
    if(suite IN_LIST ARG_LONG_SUITES)
      string(APPEND content "set_tests_properties([==[${test}]==] PROPERTIES COST 100)\n")
    else()
      string(APPEND content "set_tests_properties([==[${test}]==] PROPERTIES RESOURCE_GROUPS processors:1)\n")
    endif()
    if(filter MATCHES "(^|\\.)DISABLED_")
      string(APPEND content "set_tests_properties([==[${test}]==] PROPERTIES DISABLED TRUE)\n")
    endif()
  endforeach()
  file(WRITE "${tests_file}" "${content}")
endfunction()
