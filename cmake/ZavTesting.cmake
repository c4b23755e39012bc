# zav_add_gtest(NAME <test> LABELS <labels...> SOURCES <files...> LIBS <targets...>
#               [ENV <VAR=VALUE>...] [TIMEOUT <seconds>] [WORKING_DIRECTORY <dir>]
#               [LAUNCHER <program> <arguments...>])
# One GoogleTest executable is one ctest test. LAUNCHER runs it (xvfb-run -a
# gives it an X display of its own).
#
# With ZAV_ENGINE_UNIT_TESTS off, a test that links the engine and does not
# run zavcalc is left out of the build and of ctest (its target still exists,
# built on request only): `./zav test` runs those tests in the sanitizer build
# alone, and in the optimised build the tests that run the program itself.
# A test runs zavcalc when one of its sources names ZAVCALC (ZAVCALC_PATH, the
# ZAVCALC environment variable) or includes the zavcalc fixture.
#
# Test code is compiled cheaply: without optimisation, with line tables only
# (enough for a debugger's backtrace and the sanitizers' reports), and with
# the GoogleTest header and the standard headers most tests use precompiled
# once per flag set and shared by every test program. The libraries under
# test keep the flags of the build type.
find_package(GTest REQUIRED)
find_package(Threads REQUIRED)

set(ZAV_TEST_COMPILE_OPTIONS -O0 -g1)
option(ZAV_ENGINE_UNIT_TESTS "Build and run the engine tests that do not run zavcalc" ON)

# The headers compiled once for all test programs. They are the ones nearly
# every test includes; a header of the code under test does not belong here
# (a change of it would rebuild every test object).
set(ZAV_TEST_PRECOMPILED_HEADERS
  <gtest/gtest.h> <algorithm> <cmath> <cstdint> <cstdlib> <cstring> <filesystem>
  <fstream> <sstream> <string> <vector>)

# zav_test_pch_target(<name> [LIBS <targets...>]): a small program whose only
# purpose is to own the precompiled headers that test programs with the same
# flags reuse (Qt, for instance, adds its own position-independence flags).
function(zav_test_pch_target name)
  cmake_parse_arguments(P "" "" "LIBS" ${ARGN})
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "int main() { return 0; }\n")
  add_executable(${name} ${source})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  target_link_libraries(${name} PRIVATE ${P_LIBS} GTest::gtest Threads::Threads)
  target_compile_options(${name} PRIVATE ${ZAV_TEST_COMPILE_OPTIONS})
  target_precompile_headers(${name} PRIVATE ${ZAV_TEST_PRECOMPILED_HEADERS})
endfunction()

zav_test_pch_target(zav_test_pch)
# The test programs of a folder (and its subfolders) reuse the precompiled
# headers of the target this variable names.
set(ZAV_TEST_PCH zav_test_pch)

function(zav_add_gtest)
  cmake_parse_arguments(T "" "NAME;TIMEOUT;WORKING_DIRECTORY" "LABELS;SOURCES;LIBS;ENV;LAUNCHER" ${ARGN})
  if(NOT T_NAME)
    message(FATAL_ERROR "zav_add_gtest: NAME is required")
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  if(NOT T_WORKING_DIRECTORY)
    set(T_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  set(T_BUILT ON)
  if(NOT ZAV_ENGINE_UNIT_TESTS AND zav_engine IN_LIST T_LIBS AND NOT "${T_ENV}" MATCHES "ZAVCALC")
    set(T_BUILT OFF)
    foreach(source IN LISTS T_SOURCES)
      get_filename_component(path ${source} ABSOLUTE)
      if(EXISTS ${path})
        file(STRINGS ${path} whole_engine REGEX "ZAVCALC|zavcalc_fixture\\.h" LIMIT_COUNT 1)
        if(whole_engine)
          set(T_BUILT ON)
        endif()
      endif()
    endforeach()
  endif()
  if(T_BUILT)
    add_executable(${T_NAME} ${T_SOURCES})
  else()
    add_executable(${T_NAME} EXCLUDE_FROM_ALL ${T_SOURCES})
  endif()
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_options(${T_NAME} PRIVATE ${ZAV_TEST_COMPILE_OPTIONS})
  # Shared fixtures: #include "support/listing_run.h".
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  if(ZAV_TEST_PCH)
    target_precompile_headers(${T_NAME} REUSE_FROM ${ZAV_TEST_PCH})
  endif()
  target_compile_definitions(${T_NAME} PRIVATE
    ZAV_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
    ZAV_TEST_BINARY_DIR="${CMAKE_CURRENT_BINARY_DIR}")
  # Whole-engine tests run the program itself.
  if(TARGET zavcalc)
    target_compile_definitions(${T_NAME} PRIVATE ZAVCALC_PATH="$<TARGET_FILE:zavcalc>")
    add_dependencies(${T_NAME} zavcalc)
  endif()
  # tests_<label> builds the test programs of one label, for
  # `ninja tests_reader && ctest -L reader`.
  foreach(label IN LISTS T_LABELS)
    if(NOT TARGET tests_${label})
      add_custom_target(tests_${label})
    endif()
    add_dependencies(tests_${label} ${T_NAME})
  endforeach()
  if(NOT T_BUILT)
    return()
  endif()
  add_test(NAME ${T_NAME} COMMAND ${T_LAUNCHER} $<TARGET_FILE:${T_NAME}> WORKING_DIRECTORY ${T_WORKING_DIRECTORY})
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS "${T_LABELS}")
  if(T_ENV)
    set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${T_ENV}")
  endif()
endfunction()
