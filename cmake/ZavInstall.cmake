# cmake --install: the programs to bin/, the man pages, the guide and the
# file formats to share/doc/zav/, zavdesk's read-only defaults to share/zav/,
# its menu entry, icon and file types where the desktop looks for them.
# `./zav package` turns the same layout into a Debian package.
include(GNUInstallDirs)
set(ZAV_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/zav)
set(ZAV_INSTALL_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/zav)

install(TARGETS zavcalc RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET zavstat AND NOT ZAV_SANITIZE)
  install(TARGETS zavstat LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/statlib/zavstat.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
endif()
# zavshell with its module; its desktop entry and project file type go
# beside the data, for a user to add to their own desktop (README).
if(TARGET zavshell AND NOT ZAV_SANITIZE)
  install(TARGETS zavshell RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(TARGETS zavshell_module LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/resources/zavshell/zavshell.desktop
    ${PROJECT_SOURCE_DIR}/resources/zavshell/zav-project.xml DESTINATION ${ZAV_INSTALL_DATADIR}/zavshell)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/doc/zavcalc.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/doc/ DESTINATION ${ZAV_INSTALL_DOCDIR}
  PATTERN "*.1" EXCLUDE PATTERN "guide" EXCLUDE)
include(ZavGuide)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${ZAV_INSTALL_DOCDIR})

if(TARGET zavdesk)
  install(TARGETS zavdesk RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/doc/zavdesk.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/zavdesk.ini DESTINATION ${ZAV_INSTALL_DATADIR})
  install(FILES ${CMAKE_BINARY_DIR}/desktop/pref/ZAV_PREFERENCE.PRF ${CMAKE_BINARY_DIR}/desktop/pref/zavmodel.ini
    DESTINATION ${ZAV_INSTALL_DATADIR}/pref)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/zavdesk.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/zav-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
    RENAME zav.xml)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/zavdesk.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()

# The Debian package (cpack -G DEB): its dependencies are the Debian
# packages of the libraries the programs link, found by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zav)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "ZAV developers <zav@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Structural equation modelling: engine, desktop and guide")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
