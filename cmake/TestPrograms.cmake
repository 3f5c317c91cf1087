# Test programs and the helper programs tests run are built apart from the
# programs a user runs (bin/): into tests/ beside bin/, at the same depth, so
# that what a program finds beside itself (../lib, ../share) a test finds too.
set(STATION_TEST_PROGRAM_DIRECTORY ${CMAKE_BINARY_DIR}/tests)

# add_test_program(NAME SOURCES...): add_executable for a test or a helper of
# tests; every tests CMakeLists makes its programs through it.
function(add_test_program name)
  add_executable(${name} ${ARGN})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${STATION_TEST_PROGRAM_DIRECTORY})
endfunction()
