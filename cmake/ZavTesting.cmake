# zav_add_gtest(NAME <test> LABELS <labels...> SOURCES <files...> LIBS <targets...>
#               [ENV <VAR=VALUE>...] [TIMEOUT <seconds>] [WORKING_DIRECTORY <dir>])
# One GoogleTest executable is one ctest test.
find_package(GTest REQUIRED)
find_package(Threads REQUIRED)

function(zav_add_gtest)
  cmake_parse_arguments(T "" "NAME;TIMEOUT;WORKING_DIRECTORY" "LABELS;SOURCES;LIBS;ENV" ${ARGN})
  if(NOT T_NAME)
    message(FATAL_ERROR "zav_add_gtest: NAME is required")
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  if(NOT T_WORKING_DIRECTORY)
    set(T_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_definitions(${T_NAME} PRIVATE
    ZAV_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
    ZAV_TEST_BINARY_DIR="${CMAKE_CURRENT_BINARY_DIR}")
  # Whole-engine tests run the program itself.
  if(TARGET zavcalc)
    target_compile_definitions(${T_NAME} PRIVATE ZAVCALC_PATH="$<TARGET_FILE:zavcalc>")
    add_dependencies(${T_NAME} zavcalc)
  endif()
  add_test(NAME ${T_NAME} COMMAND ${T_NAME} WORKING_DIRECTORY ${T_WORKING_DIRECTORY})
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS "${T_LABELS}")
  if(T_ENV)
    set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${T_ENV}")
  endif()
endfunction()
