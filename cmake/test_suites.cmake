# One CTest test per GoogleTest suite. Every test process pays the sanitizer runtime's start-up
# and the relocation of a large executable, so the cases of a suite share one process; a failing
# case still names itself in the suite's output.
set(QV_TEST_SUITES_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/test_suites_list.cmake")

# qv_discover_test_suites(target [WORKING_DIRECTORY dir] [ENVIRONMENT var=value...])
function(qv_discover_test_suites target)
  cmake_parse_arguments(arg "" "WORKING_DIRECTORY" "ENVIRONMENT" ${ARGN})
  if(NOT arg_WORKING_DIRECTORY)
    set(arg_WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
  endif()
  set(_list "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  set(_include "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
  list(JOIN arg_ENVIRONMENT "|" _environment)
  add_custom_command(
    TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} "-DEXECUTABLE=$<TARGET_FILE:${target}>" "-DOUTPUT=${_list}"
            "-DWORKING_DIRECTORY=${arg_WORKING_DIRECTORY}" "-DENVIRONMENT=${_environment}"
            -P "${QV_TEST_SUITES_SCRIPT}"
    BYPRODUCTS "${_list}"
    VERBATIM)
  # A tree configured but not built yet says so instead of running nothing.
  file(WRITE "${_include}"
       "if(EXISTS \"${_list}\")\n  include(\"${_list}\")\nelse()\n"
       "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_include}")
endfunction()
