# lorvantine export --as text end to end: a report with a header, a detail
# and a summary band written as plain text with the default layout (compared
# byte for byte) and with a comma, quotes and LF (read back by Python's csv
# module); layout options with another format are refused.
# Variables: CLI, PYTHON, REPORT, WORK.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

function(export expect_rc)
  execute_process(COMMAND "${CLI}" export ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL expect_rc)
    message(FATAL_ERROR "export ${ARGN}: exit ${rc}, expected ${expect_rc}\n${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

# The header and summary bands give a field for every column up to their
# last cell; detail rows only the fields that hold a cell.
export(0 "${REPORT}" --as text --out "${WORK}/plain.txt")
if(NOT out STREQUAL "3 rows written to ${WORK}/plain.txt\n")
  message(FATAL_ERROR "export as text: ${out}")
endif()
file(READ "${WORK}/plain.txt" plain HEX)
string(HEX "Name\t\tAmount\t\r\nAnna\t12.50\t\r\nBo, Jr.\t-3.00\t\r\n\t0.25\t\r\n\t\tEnd\t\r\n" expected)
if(NOT plain STREQUAL expected)
  file(READ "${WORK}/plain.txt" shown)
  message(FATAL_ERROR "the plain text differs:\n${shown}")
endif()

export(0 "${REPORT}" --as text --separator , --quote "\"" --line-end "\\n" --out "${WORK}/quoted.csv")
execute_process(COMMAND "${PYTHON}" -c "import csv,sys\nfor r in csv.reader(open(sys.argv[1], newline='')): print('|'.join(r))"
                "${WORK}/quoted.csv" OUTPUT_VARIABLE rows RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT rows STREQUAL "Name||Amount|\nAnna|12.50|\nBo, Jr.|-3.00|\n|0.25|\n||End|\n")
  message(FATAL_ERROR "the quoted text does not read back:\n${rows}")
endif()

export(2 "${REPORT}" --as tsv --quote "'" --out "${WORK}/refused.txt")
if(EXISTS "${WORK}/refused.txt")
  message(FATAL_ERROR "a refused export made a file")
endif()
