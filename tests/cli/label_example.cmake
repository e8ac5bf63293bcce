# Builds the sample database and prints the mailing labels to PDF and to
# pdfinfo counts the sheets (19 employees, 18 labels a sheet), pdftotext
# finds the labels of both sheets, three side by side across a sheet.
# Variables: CLI, SQLITE3, SQL, DB, REPORT, OUT.
file(REMOVE "${DB}")
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
execute_process(COMMAND "${SQLITE3}" "${DB}" INPUT_FILE "${SQL}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "building the database failed: ${rc}")
endif()

execute_process(COMMAND "${CLI}" print "${REPORT}" --db "sqlite:${DB}" --pdf "${OUT}/labels.pdf"
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "print: exit ${rc}: ${out}${err}")
endif()
execute_process(COMMAND pdfinfo "${OUT}/labels.pdf" OUTPUT_VARIABLE info RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT info MATCHES "Pages: +2\n")
  message(FATAL_ERROR "labels.pdf: expected 2 sheets: ${info}")
endif()

function(page_text page var)
  execute_process(COMMAND pdftotext -layout -f ${page} -l ${page} "${OUT}/labels.pdf" - OUTPUT_VARIABLE text
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "pdftotext page ${page}: ${rc}")
  endif()
  set(${var} "${text}" PARENT_SCOPE)
endfunction()

page_text(1 first)
page_text(2 second)
# The first three labels (by last name) stand on one line, across.
if(NOT first MATCHES "Quinn Adeyemi +Jonas Berg +Ines Carvalho")
  message(FATAL_ERROR "the first sheet's first line is not three labels across:\n${first}")
endif()
foreach(value "Senior engineer" "Alice Moreau" "Director" "Administration" "Boston" "Samuel Dubois" "Head office"
        "Internal mail" "Ref.")
  string(FIND "${first}" "${value}" at)
  if(at LESS 0)
    message(FATAL_ERROR "'${value}' is not on the first sheet:\n${first}")
  endif()
endforeach()
# Every employee is on exactly one label: 18 on the first sheet, the last
# one alone on the second (its block's other labels stay empty).
string(REGEX MATCHALL "Ref\\." refs1 "${first}")
string(REGEX MATCHALL "Ref\\." refs2 "${second}")
list(LENGTH refs1 n1)
list(LENGTH refs2 n2)
if(NOT n1 EQUAL 18 OR NOT n2 EQUAL 1 OR NOT second MATCHES "Mei Zhang")
  message(FATAL_ERROR "labels per sheet: ${n1} and ${n2}, expected 18 and 1 (Mei Zhang):\n${first}\n----\n${second}")
endif()
