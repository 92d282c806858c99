# Writes one add_test per suite of a GoogleTest executable (run at build time by
# qv_discover_test_suites): EXECUTABLE, OUTPUT, WORKING_DIRECTORY, ENVIRONMENT (entries
# separated by "|").
execute_process(
  COMMAND "${EXECUTABLE}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKING_DIRECTORY}"
  OUTPUT_VARIABLE _listing
  ERROR_VARIABLE _errors
  RESULT_VARIABLE _status
  TIMEOUT 120)
if(NOT _status EQUAL 0)
  file(REMOVE "${OUTPUT}")
  message(FATAL_ERROR "${EXECUTABLE} --gtest_list_tests failed (${_status}):\n${_errors}")
endif()

string(REPLACE "|" ";" ENVIRONMENT "${ENVIRONMENT}")
string(REPLACE ";" "\\;" _listing "${_listing}")
string(REPLACE "\n" ";" _lines "${_listing}")
set(_suites "")
set(_suite "")
foreach(_line IN LISTS _lines)
  # Suites start in the first column ("Suite." or "Prefix/Suite.  # TypeParam = ..."); their
  # cases are indented.
  if(_line MATCHES "^([^ #][^ ]*)\\.")
    set(_suite "${CMAKE_MATCH_1}")
    if(_suite MATCHES "^DISABLED_" OR _suite MATCHES "/DISABLED_")
      set(_suite "")
    elseif(NOT DEFINED _cases_${_suite})
      list(APPEND _suites "${_suite}")
      set(_cases_${_suite} 0)
    endif()
  elseif(_suite AND _line MATCHES "^  [^ ]" AND NOT _line MATCHES "^  DISABLED_")
    math(EXPR _cases_${_suite} "${_cases_${_suite}} + 1")
  endif()
endforeach()
if(NOT _suites)
  file(REMOVE "${OUTPUT}")
  message(FATAL_ERROR "${EXECUTABLE} lists no test suite")
endif()

# A suite's number of cases is its cost: without timings of an earlier run, CTest starts the
# larger suites first, so that none of them is left to run alone at the end.
# A suite of many slow cases (each its own emulator and stores) may pass the test command's
# default limit on a loaded two-core machine without anything being wrong: such a suite gets
# forty seconds a case instead.
set(_script "")
foreach(_suite IN LISTS _suites)
  math(EXPR _budget "${_cases_${_suite}} * 40")
  set(_timeout "")
  if(_budget GREATER 600)
    set(_timeout " TIMEOUT ${_budget}")
  endif()
  string(APPEND _script
         "add_test([==[${_suite}]==] \"${EXECUTABLE}\" [==[--gtest_filter=${_suite}.*]==])\n"
         "set_tests_properties([==[${_suite}]==] PROPERTIES WORKING_DIRECTORY "
         "[==[${WORKING_DIRECTORY}]==] ENVIRONMENT [==[${ENVIRONMENT}]==] "
         "COST ${_cases_${_suite}}${_timeout})\n")
endforeach()
file(WRITE "${OUTPUT}" "${_script}")
