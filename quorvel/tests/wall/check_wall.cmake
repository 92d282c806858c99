# The wall around the belt library, checked on the build tree (a CTest test of the test build):
#   - a holder source compiled as quorvel_core compiles its own builds with the door's values,
#     and fails with a library header included or a library type named;
#   - no unity batch of quorvel_core takes a door source, and the door's batches take only door
#     sources.
# Usage: cmake -DBUILD_DIR=<tree> -DCORE_UNITY_DIR=<dir> -DDOOR_UNITY_DIR=<dir> -P check_wall.cmake
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../../../cmake/check_build_outcomes.cmake")
set(failures 0)

# target, outcome (builds or fails), a text the compiler's failure must name
qv_check_build_outcomes(failures "a holder must not reach the belt library"
    "quorvel_wall_door_value_holder|builds|"
    "quorvel_wall_library_header_holder|fails|quorvane_belt_data/models/belt_drive_xy.h"
    "quorvel_wall_library_type_holder|fails|quorvane")

# Unity batches (absent in a build that compiles file by file).
file(GLOB core_batches "${CORE_UNITY_DIR}/unity_*.cxx")
foreach(batch IN LISTS core_batches)
  file(STRINGS "${batch}" included REGEX "^#include")
  foreach(line IN LISTS included)
    if(line MATCHES "/src/quorvel/provider/")
      message("${batch}: a core batch takes a door source: ${line}")
      math(EXPR failures "${failures} + 1")
    endif()
  endforeach()
endforeach()
file(GLOB door_batches "${DOOR_UNITY_DIR}/unity_*.cxx")
foreach(batch IN LISTS door_batches)
  file(STRINGS "${batch}" included REGEX "^#include")
  foreach(line IN LISTS included)
    if(NOT line MATCHES "/src/quorvel/provider/")
      message("${batch}: a door batch takes another source: ${line}")
      math(EXPR failures "${failures} + 1")
    endif()
  endforeach()
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "the library wall has ${failures} breach(es)")
endif()
message("the library wall holds")
