# zav_add_gtest(NAME <test> LABELS <labels...> SOURCES <files...> LIBS <targets...>
#               [ENV <VAR=VALUE>...] [TIMEOUT <seconds>] [WORKING_DIRECTORY <dir>]
#               [LAUNCHER <program> <arguments...>] [SHARDS <n>] [ON_REQUEST])
# One GoogleTest executable is one ctest test. ON_REQUEST leaves it out of
# the build and of ctest (its target is built on request only). LAUNCHER runs it (xvfb-run -a
# gives it an X display of its own).
#
# The engine's tests are of two kinds. A whole-engine test runs zavcalc: one
# of its sources names ZAVCALC (ZAVCALC_PATH, the ZAVCALC environment
# variable) or includes the zavcalc fixture, or its ENV sets ZAVCALC (the
# desktop's tests, label "desktop", are never counted here). The others
# (unit tests) link the engine and call it in-process. `./zav test` compiles both
# kinds once, in the sanitizer build, with these switches:
#   ZAV_ENGINE_UNIT_TESTS   off: the unit tests are left out of the build and
#                           of ctest (their targets still exist, built on
#                           request only);
#   ZAV_WHOLE_ENGINE_TESTS  off: the whole-engine tests likewise;
#   ZAV_OPTIMISED_ZAVCALC   the path of an optimised zavcalc: every
#                           whole-engine test is also registered as
#                           <test>_optimised, running that program (label
#                           "optimised"), so the program `./zav run` uses is
#                           under test without compiling the tests twice.
#
# Test code is compiled cheaply: without optimisation, with line tables only
# (enough for a debugger's backtrace and the sanitizers' reports), and with
# the GoogleTest header and the standard headers most tests use precompiled
# once per flag set and shared by every test program. The libraries under
# test keep the flags of the build type.
find_package(GTest REQUIRED)
find_package(Threads REQUIRED)

set(ZAV_TEST_COMPILE_OPTIONS -O0 -g1)
if(ZAV_DEBUG_INFO STREQUAL "none")
  set(ZAV_TEST_COMPILE_OPTIONS -O0 -g0)
endif()
# Under the sanitizers the test code itself keeps the address sanitizer (a
# test hands the engine buffers of its own, on its stack too, whose bounds
# it must see) but not the undefined-behaviour checks: they would check the
# test's own arithmetic, not the engine's, which keeps them, and took a
# quarter of a unit test's compile time.
if(ZAV_SANITIZE)
  list(APPEND ZAV_TEST_COMPILE_OPTIONS -fno-sanitize=undefined)
endif()
option(ZAV_ENGINE_UNIT_TESTS "Build and run the engine tests that do not run zavcalc" ON)
option(ZAV_WHOLE_ENGINE_TESTS "Build and run the engine tests that run zavcalc" ON)
set(ZAV_OPTIMISED_ZAVCALC "" CACHE FILEPATH "An optimised zavcalc the whole-engine tests also run")

# The headers compiled once for all test programs. They are the ones nearly
# every test includes; a header of the code under test does not belong here
# (a change of it would rebuild every test object).
set(ZAV_TEST_PRECOMPILED_HEADERS
  <gtest/gtest.h> <algorithm> <cmath> <cstdint> <cstdlib> <cstring> <filesystem>
  <fstream> <sstream> <string> <vector>)

# zav_test_pch_target(<name> [LIBS <targets...>] [HEADERS <headers...>]
#                     [OPTIONS <options...>]): a small program whose only
# purpose is to own the precompiled headers (the common ones and HEADERS)
# that test programs with the same flags reuse (Qt, for instance, adds its
# own position-independence flags). It is built only for the programs that
# reuse its headers.
#
# With clang the inline functions and template instances of the headers are
# compiled once, into an object of their own (${name}_code, from the
# precompiled header itself: -fpch-codegen), which every program reusing
# the headers links, instead of once in each test source that uses them: a
# tenth of a sanitized unit test's compile time.
option(ZAV_PCH_CODEGEN "Compile the test headers' inline code once (clang)" ON)
set(ZAV_TEST_PCH_CODEGEN OFF)
if(ZAV_PCH_CODEGEN AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(ZAV_TEST_PCH_CODEGEN ON)
endif()
function(zav_test_pch_target name)
  cmake_parse_arguments(P "" "" "LIBS;HEADERS;OPTIONS" ${ARGN})
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "int main() { return 0; }\n")
  add_executable(${name} EXCLUDE_FROM_ALL ${source})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  target_link_libraries(${name} PRIVATE ${P_LIBS} GTest::gtest Threads::Threads)
  target_compile_options(${name} PRIVATE ${ZAV_TEST_COMPILE_OPTIONS} ${P_OPTIONS})
  target_precompile_headers(${name} PRIVATE ${ZAV_TEST_PRECOMPILED_HEADERS} ${P_HEADERS})
  if(ZAV_TEST_PCH_CODEGEN)
    target_compile_options(${name} PRIVATE -fpch-codegen)
    # CMake's own place for the target's precompiled header, compiled with
    # the target's flags (the header checks that they are the same).
    set(pch ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${name}.dir/cmake_pch.hxx.pch)
    set_source_files_properties(${pch} PROPERTIES GENERATED ON LANGUAGE CXX SKIP_PRECOMPILE_HEADERS ON
                                COMPILE_OPTIONS "-xast;-Wno-unused-command-line-argument;-ffunction-sections")
    add_library(${name}_code OBJECT EXCLUDE_FROM_ALL ${pch})
    set_target_properties(${name}_code PROPERTIES AUTOMOC OFF)
    target_link_libraries(${name}_code PRIVATE ${P_LIBS} GTest::gtest Threads::Threads)
    target_compile_options(${name}_code PRIVATE ${ZAV_TEST_COMPILE_OPTIONS} ${P_OPTIONS})
    add_dependencies(${name}_code ${name})
  endif()
endfunction()

# zav_reuse_test_pch(<target> <owner>): <target> reuses the precompiled
# headers of <owner> (a zav_test_pch_target) and links their code. That
# code has every inline function of the headers, also those that name what
# the program does not link (GoogleTest's printers of char8_t): each is a
# section of its own, and those the program does not call are left out.
function(zav_reuse_test_pch target owner)
  target_precompile_headers(${target} REUSE_FROM ${owner})
  if(ZAV_TEST_PCH_CODEGEN)
    target_link_libraries(${target} PRIVATE ${owner}_code)
    target_link_options(${target} PRIVATE -Wl,--gc-sections)
  endif()
endfunction()

zav_test_pch_target(zav_test_pch)
# The engine's unit tests also share the run record every one of them
# includes (common/run.h and the records it includes; nearly every engine
# source includes it too, so a change of it rebuilds them all anyway): a
# tenth of a unit test's compile time.
zav_test_pch_target(zav_engine_test_pch HEADERS ${PROJECT_SOURCE_DIR}/engine/common/run.h)
target_include_directories(zav_engine_test_pch PRIVATE ${PROJECT_SOURCE_DIR}/engine)
# Under the sanitizers the whole-engine test programs themselves are not
# instrumented: they only start zavcalc, which is, and read what it wrote;
# instrumenting their own code took a third of their compile time. The
# unit tests, which call the engine in-process with their own buffers, stay
# instrumented.
set(ZAV_WHOLE_ENGINE_TEST_OPTIONS)
if(ZAV_SANITIZE)
  set(ZAV_WHOLE_ENGINE_TEST_OPTIONS -fno-sanitize=all)
  zav_test_pch_target(zav_whole_engine_test_pch OPTIONS ${ZAV_WHOLE_ENGINE_TEST_OPTIONS})
endif()
# The test programs of a folder (and its subfolders) reuse the precompiled
# headers of the target this variable names.
set(ZAV_TEST_PCH zav_test_pch)

function(zav_add_gtest)
  cmake_parse_arguments(T "ON_REQUEST" "NAME;TIMEOUT;WORKING_DIRECTORY;SHARDS" "LABELS;SOURCES;LIBS;ENV;LAUNCHER" ${ARGN})
  if(NOT T_NAME)
    message(FATAL_ERROR "zav_add_gtest: NAME is required")
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  if(NOT T_WORKING_DIRECTORY)
    set(T_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  # The desktop's tests that start zavcalc are the desktop's, not the
  # engine's: they stay with the widgets in the optimised build.
  set(T_WHOLE_ENGINE OFF)
  if(NOT "desktop" IN_LIST T_LABELS)
    if("${T_ENV}" MATCHES "ZAVCALC")
      set(T_WHOLE_ENGINE ON)
    endif()
    foreach(source IN LISTS T_SOURCES)
      get_filename_component(path ${source} ABSOLUTE)
      if(NOT T_WHOLE_ENGINE AND EXISTS ${path})
        file(STRINGS ${path} whole_engine REGEX "ZAVCALC|zavcalc_fixture\\.h" LIMIT_COUNT 1)
        if(whole_engine)
          set(T_WHOLE_ENGINE ON)
        endif()
      endif()
    endforeach()
  endif()
  set(T_BUILT ON)
  if(T_WHOLE_ENGINE AND NOT ZAV_WHOLE_ENGINE_TESTS)
    set(T_BUILT OFF)
  elseif(NOT T_WHOLE_ENGINE AND zav_engine IN_LIST T_LIBS AND NOT ZAV_ENGINE_UNIT_TESTS)
    set(T_BUILT OFF)
  elseif(T_ON_REQUEST)
    set(T_BUILT OFF)
  endif()
  if(T_BUILT)
    add_executable(${T_NAME} ${T_SOURCES})
  else()
    add_executable(${T_NAME} EXCLUDE_FROM_ALL ${T_SOURCES})
  endif()
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  if(NOT "desktop" IN_LIST T_LABELS)
    # The printed-report readers (tests/engine/reference/report_numbers.h),
    # defined after most tests: linked by name once the target exists.
    target_link_libraries(${T_NAME} PRIVATE $<TARGET_NAME_IF_EXISTS:zav_report_numbers>)
  endif()
  target_compile_options(${T_NAME} PRIVATE ${ZAV_TEST_COMPILE_OPTIONS})
  # Shared fixtures: #include "support/listing_run.h".
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  if(T_WHOLE_ENGINE AND ZAV_SANITIZE)
    # ZAV_SANITIZED_ZAVCALC says what the build's own zavcalc is, for a case
    # that cannot run under the sanitizers (the test program itself is not
    # instrumented).
    target_compile_definitions(${T_NAME} PRIVATE ZAV_SANITIZED_ZAVCALC=1)
    target_compile_options(${T_NAME} PRIVATE ${ZAV_WHOLE_ENGINE_TEST_OPTIONS})
    zav_reuse_test_pch(${T_NAME} zav_whole_engine_test_pch)
  elseif(ZAV_TEST_PCH STREQUAL "zav_test_pch" AND NOT T_WHOLE_ENGINE AND zav_engine IN_LIST T_LIBS)
    zav_reuse_test_pch(${T_NAME} zav_engine_test_pch)
  elseif(ZAV_TEST_PCH)
    zav_reuse_test_pch(${T_NAME} ${ZAV_TEST_PCH})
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
  # ctest starts the tests that took longest in its last run first; a clean
  # build has no last run, and ctest then starts them in the order of their
  # COST. Under the sanitizers the tests that run zavcalc take four fifths
  # of the time, some a minute, the unit tests seconds: they start first,
  # those of the larger sources (more and longer runs) before the others,
  # and the short tests fill the end of a parallel run.
  set(cost 0)
  if(T_WHOLE_ENGINE AND ZAV_SANITIZE)
    set(bytes 0)
    foreach(source IN LISTS T_SOURCES)
      get_filename_component(path ${source} ABSOLUTE)
      if(EXISTS ${path})
        file(SIZE ${path} size)
        math(EXPR bytes "${bytes} + ${size}")
      endif()
    endforeach()
    math(EXPR cost "100 + ${bytes} / 1000")
  endif()
  zav_register_gtest(${T_NAME} ${T_NAME} "${T_LABELS}" "${T_ENV}" ${cost})
  if(T_WHOLE_ENGINE AND ZAV_OPTIMISED_ZAVCALC)
    set(optimised_env ${T_ENV})
    list(FILTER optimised_env EXCLUDE REGEX "^ZAVCALC=")
    list(APPEND optimised_env "ZAVCALC=${ZAV_OPTIMISED_ZAVCALC}")
    zav_register_gtest(${T_NAME}_optimised ${T_NAME} "${T_LABELS};optimised" "${optimised_env}" 0)
  endif()
endfunction()

# zav_register_gtest(<test> <program> <labels> <environment> <cost>): the
# ctest test(s) of one program, with zav_add_gtest's TIMEOUT,
# WORKING_DIRECTORY, LAUNCHER and SHARDS, and the ctest COST <cost>. SHARDS
# n > 1 registers n tests <test>_1of<n> ..., each running every n-th case of
# the program (GoogleTest's sharding), so that a long program does not run
# alone at the end of a parallel ctest; they start before the other tests.
function(zav_register_gtest name program labels environment cost)
  if(NOT T_SHARDS OR T_SHARDS LESS 2)
    add_test(NAME ${name} COMMAND ${T_LAUNCHER} $<TARGET_FILE:${program}> WORKING_DIRECTORY ${T_WORKING_DIRECTORY})
    set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS "${labels}" COST ${cost})
    if(environment)
      set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}")
    endif()
    return()
  endif()
  math(EXPR last "${T_SHARDS} - 1")
  foreach(index RANGE ${last})
    math(EXPR number "${index} + 1")
    set(shard ${name}_${number}of${T_SHARDS})
    set(shard_environment ${environment} GTEST_TOTAL_SHARDS=${T_SHARDS} GTEST_SHARD_INDEX=${index})
    add_test(NAME ${shard} COMMAND ${T_LAUNCHER} $<TARGET_FILE:${program}> WORKING_DIRECTORY ${T_WORKING_DIRECTORY})
    math(EXPR shard_cost "1000 + ${cost}")
    set_tests_properties(${shard} PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS "${labels}" COST ${shard_cost}
      ENVIRONMENT "${shard_environment}")
  endforeach()
endfunction()
