# One page of the user's guide: Markdown to a standalone HTML page.
#   cmake -DCMARK=<cmark> -DIN=<page.md> -DOUT=<page.html> -P MarkdownToHtml.cmake
# Links between pages are written to their .md sources; they become .html.
execute_process(COMMAND ${CMARK} --to html ${IN} OUTPUT_VARIABLE body RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmark failed on ${IN}")
endif()
string(REGEX REPLACE "href=\"([^\":#]*)\\.md#" "href=\"\\1.html#" body "${body}")
string(REGEX REPLACE "href=\"([^\":#]*)\\.md\"" "href=\"\\1.html\"" body "${body}")
string(REGEX MATCH "<h1>([^<]*)</h1>" heading "${body}")
set(title "ZAV")
if(CMAKE_MATCH_1)
  set(title "${CMAKE_MATCH_1}")
endif()
file(WRITE ${OUT} "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>${title}</title>\n</head>\n<body>\n${body}</body>\n</html>\n")
