# Builds the sample database, prints the grouped example with "lorvantine
# print" and reads what it wrote with real readers: pdfinfo for the page
# count, pdftotext for the values, pdffonts for embedded fonts; the
# PostScript file through Ghostscript (ps2pdf -dSAFER) and pdftotext; a page
# range and copies change the page count; a print queue on a server that
# does not answer is refused with exit status 1; two destinations are a
# usage error.
# Variables: CLI, SQLITE3, SQL, DB, REPORT, OUT.
file(REMOVE "${DB}")
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
execute_process(COMMAND "${SQLITE3}" "${DB}" INPUT_FILE "${SQL}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "building the database failed: ${rc}")
endif()
set(common "${REPORT}" --db "sqlite:${DB}" --arg "since=2024-01-01 00:00:00")

function(print_ok)
  execute_process(COMMAND "${CLI}" print ${common} ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "print ${ARGN}: exit ${rc}: ${out}${err}")
  endif()
endfunction()

function(pdf_pages file expected)
  execute_process(COMMAND pdfinfo "${file}" OUTPUT_VARIABLE info RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT info MATCHES "Pages: +${expected}\n")
    message(FATAL_ERROR "${file}: expected ${expected} pages: ${info}")
  endif()
endfunction()

function(pdf_has file)
  execute_process(COMMAND pdftotext -layout "${file}" - OUTPUT_VARIABLE text RESULT_VARIABLE rc)
  foreach(value IN LISTS ARGN)
    string(FIND "${text}" "${value}" at)
    if(at LESS 0)
      message(FATAL_ERROR "${file}: '${value}' not found in:\n${text}")
    endif()
  endforeach()
endfunction()

# PDF: two sheets (the report is wider than the paper: its last column
# prints on a sheet of its own), every value, fonts embedded.
print_ok(--pdf "${OUT}/orders.pdf")
pdf_pages("${OUT}/orders.pdf" 2)
pdf_has("${OUT}/orders.pdf" "Orders by sales person" "Daniel Reyes" "Northwind Traders" "2024-01-08 09:15"
        "12,500.00" "49,961.73" "5 open orders" "154,229.28")
execute_process(COMMAND pdffonts "${OUT}/orders.pdf" OUTPUT_VARIABLE fonts)
string(REGEX MATCHALL "\n[^\n]+ (yes|no) (yes|no) (yes|no) +[0-9]+ +[0-9]+" rows "${fonts}")
list(LENGTH rows count)
if(count LESS 1)
  message(FATAL_ERROR "no fonts listed: ${fonts}")
endif()
foreach(row IN LISTS rows)
  if(NOT row MATCHES " yes (yes|no) (yes|no) +[0-9]+ +[0-9]+$")
    message(FATAL_ERROR "font not embedded: ${row}")
  endif()
endforeach()

# PostScript, read by Ghostscript.
print_ok(--ps "${OUT}/orders.ps")
file(READ "${OUT}/orders.ps" head LIMIT 10)
string(FIND "${head}" "%!PS-Adobe" at)
if(NOT at EQUAL 0)
  message(FATAL_ERROR "orders.ps is no PostScript: ${head}")
endif()
execute_process(COMMAND ps2pdf -dSAFER "${OUT}/orders.ps" "${OUT}/from_ps.pdf" RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ps2pdf: ${rc} ${err}")
endif()
pdf_pages("${OUT}/from_ps.pdf" 2)
pdf_has("${OUT}/from_ps.pdf" "Daniel Reyes" "154,229.28")

# A page range (page 1 is two sheets across) and copies: the count said is
# of the report's pages, with the sheets where they differ.
function(print_says expected)
  execute_process(COMMAND "${CLI}" print ${common} ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL "${expected}\n")
    message(FATAL_ERROR "print ${ARGN}: exit ${rc}: '${out}', expected '${expected}'\n${err}")
  endif()
endfunction()
print_says("${OUT}/first.pdf: 1 page (2 sheets)" --pdf "${OUT}/first.pdf" --pages 1)
pdf_pages("${OUT}/first.pdf" 2)
pdf_has("${OUT}/first.pdf" "Northwind Traders")
print_says("${OUT}/some.pdf: 1 page (2 sheets)" --pdf "${OUT}/some.pdf" --pages "1, 4-9")
pdf_pages("${OUT}/some.pdf" 2)
print_says("${OUT}/copies.pdf: 3 pages (6 sheets)" --pdf "${OUT}/copies.pdf" --copies 3)
pdf_pages("${OUT}/copies.pdf" 6)
# A range that does not parse, or selects none of the report's pages, is a
# usage error and writes nothing.
foreach(range "2" "9" "0" "3-2" "abc" "1," "-1" "1-x")
  execute_process(COMMAND "${CLI}" print ${common} --pdf "${OUT}/none.pdf" --pages "${range}"
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 2 OR EXISTS "${OUT}/none.pdf" OR NOT err MATCHES "--pages: the page range '")
    message(FATAL_ERROR "--pages '${range}': exit ${rc}, expected 2 and no file: ${out}${err}")
  endif()
endforeach()

# A print queue on a server that is not there: refused, nothing written.
set(ENV{CUPS_SERVER} "${OUT}/no-such-server.sock")
execute_process(COMMAND "${CLI}" print ${common} --printer lorvantine-test OUTPUT_VARIABLE out ERROR_VARIABLE err
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 1 OR NOT err MATCHES "lorvantine print: cannot reach the print server")
  message(FATAL_ERROR "a missing print server: exit ${rc}: ${out}${err}")
endif()
unset(ENV{CUPS_SERVER})

execute_process(COMMAND "${CLI}" print ${common} --pdf "${OUT}/a.pdf" --ps "${OUT}/a.ps" RESULT_VARIABLE rc
                ERROR_VARIABLE err)
if(NOT rc EQUAL 2 OR EXISTS "${OUT}/a.pdf")
  message(FATAL_ERROR "two destinations: exit ${rc}: ${err}")
endif()
