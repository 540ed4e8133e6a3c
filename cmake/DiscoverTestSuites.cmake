# Run after a GoogleTest executable is linked (cmake -P): lists its cases and writes a CTest file that registers one
# test per suite, which runs all of the suite's cases in one process. Starting a sanitized test process costs far
# more than most cases, so a process per case would spend most of the test run starting processes.
#
#   EXECUTABLE  the test executable
#   OUTPUT      the CTest file to write
#   PREFIX      put before each suite's name ("records.")
#   FILTER      a GoogleTest filter that every registered test keeps to ("*", "-Suite.Case:Other.*")
#   PROPERTIES  a file holding the test properties, written at configure time, in CMake's own syntax
#   TIMEOUT     seconds the listing may take
cmake_minimum_required(VERSION 3.25)

foreach(var EXECUTABLE OUTPUT PREFIX FILTER PROPERTIES TIMEOUT)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "DiscoverTestSuites: ${var} is not set")
    endif()
endforeach()

execute_process(
    COMMAND "${EXECUTABLE}" --gtest_list_tests "--gtest_filter=${FILTER}"
    TIMEOUT ${TIMEOUT}
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE errors
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${EXECUTABLE} failed (${result}):\n${listing}\n${errors}")
endif()

# The filter splits into what to run and what to leave out; each suite's test keeps what is left out.
set(excluded "")
string(FIND "${FILTER}" "-" dash)
if(dash GREATER_EQUAL 0)
    string(SUBSTRING "${FILTER}" ${dash} -1 excluded)
endif()

file(READ "${PROPERTIES}" properties)

# A suite's line starts in the first column and ends in '.', or in ".  # TypeParam = ..." for a typed suite; its
# cases follow, indented. Anything else in the first column (a line a main() prints first) has no dot at its end.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(script "")
set(suites 0)
foreach(line IN LISTS lines)
    if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.( +#.*)?$")
        set(suite "${CMAKE_MATCH_1}")
        if(suite MATCHES "^DISABLED_")
            continue()
        endif()
        string(APPEND script
            "add_test([==[${PREFIX}${suite}]==] [==[${EXECUTABLE}]==] [==[--gtest_filter=${suite}.*${excluded}]==])\n"
            "set_tests_properties([==[${PREFIX}${suite}]==] PROPERTIES ${properties})\n")
        math(EXPR suites "${suites} + 1")
    endif()
endforeach()
if(suites EQUAL 0)
    message(FATAL_ERROR "${EXECUTABLE} lists no test suite for the filter ${FILTER}:\n${listing}")
endif()
file(WRITE "${OUTPUT}" "${script}")
