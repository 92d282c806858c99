# The library's public face, checked on the build tree (a CTest test of the test build):
#   - include/ holds exactly the headers the door (quorvel/src/quorvel/provider/) includes, and
#     what those include in turn; a public header the door does not reach belongs in src/;
#   - a source compiled as the door compiles its own builds with a public header and fails with
#     an internal one: the door's include path does not see src/.
# Usage: cmake -DBUILD_DIR=<tree> -DLIBRARY_DIR=<quorvane_belt_data> -DDOOR_DIR=<provider folder>
#              -DINTERNAL_HEADER=<include spelling> -P check_face.cmake
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../../../cmake/check_build_outcomes.cmake")
set(failures 0)

# The closure of the door's includes of the library, resolved public first, as the compiler would.
file(GLOB door_files "${DOOR_DIR}/*.h" "${DOOR_DIR}/*.cpp")
set(pending "")
foreach(file IN LISTS door_files)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]quorvane_belt_data/")
  list(APPEND pending ${lines})
endforeach()
set(reached "")
while(pending)
  list(POP_FRONT pending line)
  string(REGEX REPLACE "^[^\"<]*[\"<](quorvane_belt_data/[^\">]+)[\">].*$" "\\1" header "${line}")
  if(header IN_LIST reached)
    continue()
  endif()
  list(APPEND reached "${header}")
  if(EXISTS "${LIBRARY_DIR}/include/${header}")
    set(path "${LIBRARY_DIR}/include/${header}")
  elseif(EXISTS "${LIBRARY_DIR}/src/${header}")
    message("${header}: the door reaches an internal header; make it public (include/)")
    math(EXPR failures "${failures} + 1")
    set(path "${LIBRARY_DIR}/src/${header}")
  else()
    continue()
  endif()
  file(STRINGS "${path}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]quorvane_belt_data/")
  list(APPEND pending ${lines})
endwhile()
file(GLOB_RECURSE public RELATIVE "${LIBRARY_DIR}/include" "${LIBRARY_DIR}/include/*")
foreach(header IN LISTS public)
  if(NOT header IN_LIST reached)
    message("${header}: public, but the door does not reach it; move it to src/")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
list(LENGTH reached reached_count)
if(reached_count EQUAL 0)
  message("the door includes no header of the library: is ${DOOR_DIR} the door?")
  math(EXPR failures "${failures} + 1")
endif()

# target, outcome (builds or fails), a text the compiler's failure must name
qv_check_build_outcomes(failures "the door must not see the library's internal headers"
    "quorvane_belt_data_face_public|builds|"
    "quorvane_belt_data_face_internal|fails|${INTERNAL_HEADER}")

if(failures GREATER 0)
  message(FATAL_ERROR "the library's public face has ${failures} fault(s)")
endif()
message("the public face is the door's: ${reached_count} headers")
