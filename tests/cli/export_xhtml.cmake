# The XHTML export writes the page NAME.html, NAME being the report file's
# name, titled by the document name the report prints under, as well-formed
# XHTML that xmllint reads, with the sample's hostile customer names as
# text; a report taken from a library is named after its entry.
# Variables: CLI, SQLITE3, SQL, REPORT, XMLLINT, WORK.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND "${SQLITE3}" "${WORK}/sample.db" INPUT_FILE "${SQL}" RESULT_VARIABLE rc)
execute_process(COMMAND "${SQLITE3}" "${WORK}/sample.db"
                "UPDATE orders SET customer = 'Cedar & Pine <b>\"]]></script>' WHERE order_id = 5003")
get_filename_component(name "${REPORT}" NAME_WE)
file(READ "${REPORT}" source)
string(REGEX MATCH "print\\.documentname=\"([^\"]*)\"" found "${source}")
set(document "${CMAKE_MATCH_1}")
execute_process(COMMAND "${CLI}" library "${WORK}/reports.lib" add "${REPORT}" "from library")
foreach(given "${REPORT}" "${WORK}/reports.lib(from library)")
  if(given STREQUAL "${REPORT}")
    set(page "${name}")
  else()
    set(page "from library")
  endif()
  file(REMOVE_RECURSE "${WORK}/out")
  execute_process(COMMAND "${CLI}" export "${given}" --db "sqlite:${WORK}/sample.db" --arg "since=2024-01-01 00:00:00"
                  --as xhtml --out "${WORK}/out" OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT EXISTS "${WORK}/out/${page}.html")
    file(GLOB made "${WORK}/out/*")
    message(FATAL_ERROR "export --as xhtml of ${given}: exit ${rc}, made ${made}\n${out}${err}")
  endif()
  execute_process(COMMAND "${XMLLINT}" --noout "${WORK}/out/${page}.html" ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${page}.html is no well-formed XHTML:\n${err}")
  endif()
  execute_process(COMMAND "${XMLLINT}" --xpath "string(//*[local-name()='title'])" "${WORK}/out/${page}.html"
                  OUTPUT_VARIABLE title)
  execute_process(COMMAND "${XMLLINT}" --xpath "string(//*[local-name()='template'])" "${WORK}/out/${page}.html"
                  OUTPUT_VARIABLE shown)
  string(STRIP "${title}" title)
  string(FIND "${shown}" "Cedar & Pine <b>\"]]></script>" at)
  if(NOT title STREQUAL "${document}" OR at LESS 0)
    message(FATAL_ERROR "${page}.html: title '${title}', report text:\n${shown}")
  endif()
endforeach()
