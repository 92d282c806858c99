# Warnings are errors for our own code only; third-party headers come in as system includes.
# The clang fuzzing build (scripts/fuzz) and the release preset turn QV_WERROR off: another
# compiler's new warnings must not stop the fuzzers, nor an optimiser's false alarm the user's run
# command; the test build keeps every warning an error.
option(QV_WERROR "Treat warnings of our own code as errors" ON)
function(qv_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(QV_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  # In a unity build every source is an included file, so GCC takes each file-local type in a
  # member or coroutine frame for a header's ODR hazard.
  if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# Test executables compile in batches of sixteen: about half of a test batch's time goes to
# reading and instantiating the same GoogleTest, Qt and QCoro headers, once per batch.
function(qv_test_batches target)
  if(CMAKE_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD_BATCH_SIZE 16)
  endif()
endfunction()

# Collects a folder's sources so that new files need no edit of the build script.
function(qv_glob_sources out dir)
  file(GLOB_RECURSE _files CONFIGURE_DEPENDS "${dir}/*.cpp")
  set(${out} ${_files} PARENT_SCOPE)
endfunction()

# One GoogleTest executable per library, registered suite by suite with CTest.
function(qv_add_test_suite name dir)
  qv_glob_sources(_srcs ${dir})
  add_executable(${name} ${_srcs})
  qv_test_batches(${name})
  qv_warnings(${name})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main GTest::gmock)
  qv_discover_test_suites(${name} WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
endfunction()
