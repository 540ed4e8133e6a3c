# Run after a GoogleTest executable is linked (cmake -P): lists its suites into a file that the executable's CTest
# include file (tests/CMakeLists.txt, vendrox_discover_suites) reads to register one test per suite, which runs all of
# the suite's cases in one process. Starting a sanitized test process costs far more than most cases, so a process
# per case would spend most of the test run starting processes.
#
#   EXECUTABLE  the test executable
#   OUTPUT      the file to write: set(suites ...)
#   FILTER      a GoogleTest filter: a suite none of whose cases it keeps is left out
#   TIMEOUT     seconds the listing may take
cmake_minimum_required(VERSION 3.25)

foreach(var EXECUTABLE OUTPUT FILTER TIMEOUT)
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

# A suite's line starts in the first column and ends in '.', or in ".  # TypeParam = ..." for a typed suite; its
# cases follow, indented. Anything else in the first column (a line a main() prints first) has no dot at its end.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
foreach(line IN LISTS lines)
    if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.( +#.*)?$")
        set(suite "${CMAKE_MATCH_1}")
        if(NOT suite MATCHES "^DISABLED_")
            string(APPEND suites " ${suite}")
        endif()
    endif()
endforeach()
if(suites STREQUAL "")
    message(FATAL_ERROR "${EXECUTABLE} lists no test suite for the filter ${FILTER}:\n${listing}")
endif()
file(WRITE "${OUTPUT}" "set(suites${suites})\n")
