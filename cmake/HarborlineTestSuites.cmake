# Run at build time after a test executable links: lists its GoogleTest cases
# and writes a CTest file with one test per suite, so process start-up is paid
# once per suite. Cases named in FRESH need a process of their own (state that
# a process sets once, death tests): each gets its own CTest entry and its
# suite leaves it out.
#
# Inputs: TEST_EXECUTABLE, CTEST_FILE, FRESH (list of Suite.Case), LABELS,
# LAUNCHER (may be empty: the program that runs the tests of a window library
# on a display of their own),
# LONG (true for suites that CTest should start first, without earlier times,
# and that may take longer than CTest's default time-out),
# RESOURCE_LOCK (may be empty: a lock every suite holds while it runs),
# ALONE (true for suites that run with no other test beside them).
cmake_minimum_required(VERSION 3.22)

execute_process(
    COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
    OUTPUT_VARIABLE listing
    RESULT_VARIABLE listResult
    TIMEOUT 60)
if(NOT listResult EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${TEST_EXECUTABLE} failed (${listResult}):\n${listing}")
endif()

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

set(suites "")
set(cases "")
set(suite "")
foreach(line IN LISTS lines)
    # "  # TypeParam = ..." and "  # GetParam() = ..." comments are not names.
    string(REGEX REPLACE "[ ]+#.*$" "" line "${line}")
    if(line STREQUAL "")
        continue()
    endif()
    # Lines other than suites and their cases (JUCE's banner) are skipped.
    if(line MATCHES "^[^ ].*\\.$")
        string(REGEX REPLACE "\\.$" "" suite "${line}")
        list(APPEND suites "${suite}")
    elseif(line MATCHES "^  [^ ]" AND NOT suite STREQUAL "")
        string(STRIP "${line}" caseName)
        list(APPEND cases "${suite}.${caseName}")
    endif()
endforeach()

foreach(freshCase IN LISTS FRESH)
    if(NOT freshCase IN_LIST cases)
        message(FATAL_ERROR "${TEST_EXECUTABLE} has no test ${freshCase} to run in a fresh process")
    endif()
endforeach()

set(properties "LABELS [==[${LABELS}]==]")
set(command "[==[${TEST_EXECUTABLE}]==]")
if(LONG)
    string(APPEND properties " COST 1000 TIMEOUT 900")
endif()
if(RESOURCE_LOCK)
    string(APPEND properties " RESOURCE_LOCK [==[${RESOURCE_LOCK}]==]")
endif()
if(ALONE)
    string(APPEND properties " RUN_SERIAL TRUE")
endif()
if(LAUNCHER)
    set(command "[==[${LAUNCHER}]==] ${command}")
endif()

set(script "")
foreach(suite IN LISTS suites)
    set(excluded "")
    foreach(freshCase IN LISTS FRESH)
        if(freshCase MATCHES "^(.*)\\.[^.]*$" AND CMAKE_MATCH_1 STREQUAL suite)
            string(APPEND excluded ":${freshCase}")
        endif()
    endforeach()
    set(filter "${suite}.*")
    if(excluded)
        string(SUBSTRING "${excluded}" 1 -1 excluded)
        set(filter "${filter}:-${excluded}")
    endif()
    string(APPEND script
        "add_test([==[${suite}]==] ${command} [==[--gtest_filter=${filter}]==])\n"
        "set_tests_properties([==[${suite}]==] PROPERTIES ${properties})\n")
endforeach()
foreach(freshCase IN LISTS FRESH)
    string(APPEND script
        "add_test([==[${freshCase}]==] ${command} [==[--gtest_filter=${freshCase}]==])\n"
        "set_tests_properties([==[${freshCase}]==] PROPERTIES ${properties})\n")
endforeach()

file(WRITE "${CTEST_FILE}" "${script}")
