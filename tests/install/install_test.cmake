# Installs the build into a scratch prefix and checks what lands where,
# then runs the installed zavcalc on a copy of the example.
#   cmake -DBUILD=<build folder> -DSOURCE=<source folder> -DSCRATCH=<folder>
#         -DDESKTOP=ON|OFF -P install_test.cmake
cmake_minimum_required(VERSION 3.20)
set(prefix ${SCRATCH}/prefix)
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH}/run)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix}
  RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

set(expected bin/zavcalc share/man/man1/zavcalc.1 share/doc/zav/README.md share/doc/zav/formats/zvd.md
  share/doc/zav/guide/index.html share/doc/zav/guide/commands.html include/zavstat.h
  bin/zavshell share/zav/zavshell/zavshell.desktop share/zav/zavshell/zav-project.xml)
if(DESKTOP)
  list(APPEND expected bin/zavdesk share/man/man1/zavdesk.1 share/zav/zavdesk.ini
    share/zav/pref/ZAV_PREFERENCE.PRF share/zav/pref/zavmodel.ini share/applications/zavdesk.desktop
    share/mime/packages/zav.xml share/icons/hicolor/scalable/apps/zavdesk.svg)
endif()
foreach(library zavstat zavshell)
  file(GLOB installed ${prefix}/lib*/lib${library}.so*)
  if(NOT installed)
    message(FATAL_ERROR "not installed: lib${library}.so")
  endif()
endforeach()
foreach(f IN LISTS expected)
  if(NOT EXISTS ${prefix}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
# Nothing of the build folder's own (the link beside zavdesk, the tests).
file(GLOB bin RELATIVE ${prefix}/bin ${prefix}/bin/*)
list(REMOVE_ITEM bin zavcalc zavdesk zavshell)
if(bin)
  message(FATAL_ERROR "unexpected programs in bin/: ${bin}")
endif()

find_program(validate desktop-file-validate)
if(validate)
  execute_process(COMMAND ${validate} ${prefix}/share/zav/zavshell/zavshell.desktop
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0 OR out MATCHES "error")
    message(FATAL_ERROR "zavshell.desktop: ${out}")
  endif()
endif()
if(DESKTOP AND validate)
  execute_process(COMMAND ${validate} ${prefix}/share/applications/zavdesk.desktop
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0 OR out MATCHES "error")
    message(FATAL_ERROR "zavdesk.desktop: ${out}")
  endif()
endif()

# The manual pages render without a warning.
find_program(man man)
if(man)
  foreach(page zavcalc zavdesk)
    execute_process(COMMAND ${man} --warnings -l ${SOURCE}/doc/${page}.1
      RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE warnings)
    if(NOT status EQUAL 0 OR warnings)
      message(FATAL_ERROR "man ${page}.1: ${warnings}")
    endif()
  endforeach()
endif()

file(COPY ${SOURCE}/examples/hs9_cfa.zav ${SOURCE}/examples/hs9.dat DESTINATION ${SCRATCH}/run)
execute_process(COMMAND ${prefix}/bin/zavcalc IN=hs9_cfa.zav OUT=hs9_cfa.out NOBEEP
  WORKING_DIRECTORY ${SCRATCH}/run RESULT_VARIABLE status OUTPUT_QUIET)
file(READ ${SCRATCH}/run/hs9_cfa.out report)
if(NOT report MATCHES "CHI-SQUARE =       85.022 BASED ON      24 DEGREES OF FREEDOM")
  message(FATAL_ERROR "the installed zavcalc did not print the example's chi-square (status ${status})")
endif()
message(STATUS "installed layout and the installed zavcalc are as expected")
