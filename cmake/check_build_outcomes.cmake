# Shared by the build-tree checks run with `cmake -P`: builds each target of CASES in BUILD_DIR
# and counts, in the variable named by FAILURES, each one whose outcome differs from what the
# case says. A case is "target|builds|" or "target|fails|a text the compiler's failure names";
# REFUSAL says, for a target that builds but must not, why it must not.
function(qv_check_build_outcomes FAILURES REFUSAL)
  set(failures ${${FAILURES}})
  foreach(case IN LISTS ARGN)
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 target)
    list(GET fields 1 outcome)
    list(GET fields 2 named)
    execute_process(COMMAND "${CMAKE_COMMAND}" --build "${BUILD_DIR}" --target ${target}
                    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(outcome STREQUAL "builds" AND NOT status EQUAL 0)
      message("${target}: does not build:\n${output}")
      math(EXPR failures "${failures} + 1")
    elseif(outcome STREQUAL "fails")
      if(status EQUAL 0)
        message("${target}: builds, but ${REFUSAL}")
        math(EXPR failures "${failures} + 1")
      elseif(NOT output MATCHES "error" OR NOT output MATCHES "${named}")
        message("${target}: fails, but not for naming ${named}:\n${output}")
        math(EXPR failures "${failures} + 1")
      endif()
    endif()
  endforeach()
  set(${FAILURES} ${failures} PARENT_SCOPE)
endfunction()
