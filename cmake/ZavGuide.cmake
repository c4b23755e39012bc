# The user's guide: doc/guide/**/*.md made into HTML pages in the build's
# doc/guide/ (where zavdesk's help finds them in a build folder) and
# installed to share/doc/zav/guide/.
find_program(ZAV_CMARK cmark)
if(NOT ZAV_CMARK)
  message(FATAL_ERROR "cmark was not found (install cmark): it makes the user's guide")
endif()
file(GLOB_RECURSE ZAV_GUIDE_PAGES RELATIVE ${PROJECT_SOURCE_DIR}/doc/guide ${PROJECT_SOURCE_DIR}/doc/guide/*.md)
set(ZAV_GUIDE_HTML)
foreach(page IN LISTS ZAV_GUIDE_PAGES)
  string(REGEX REPLACE "\\.md$" ".html" html ${page})
  set(out ${CMAKE_BINARY_DIR}/doc/guide/${html})
  get_filename_component(out_dir ${out} DIRECTORY)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
    COMMAND ${CMAKE_COMMAND} -DCMARK=${ZAV_CMARK} -DIN=${PROJECT_SOURCE_DIR}/doc/guide/${page} -DOUT=${out}
            -P ${PROJECT_SOURCE_DIR}/cmake/MarkdownToHtml.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/doc/guide/${page} ${PROJECT_SOURCE_DIR}/cmake/MarkdownToHtml.cmake
    COMMENT "Guide page ${html}")
  list(APPEND ZAV_GUIDE_HTML ${out})
endforeach()
add_custom_target(zav_guide ALL DEPENDS ${ZAV_GUIDE_HTML})
install(DIRECTORY ${CMAKE_BINARY_DIR}/doc/guide/ DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zav/guide)
