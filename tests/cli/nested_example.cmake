# The master-detail example over the sample database: "lorvantine run"
# writes each department with its employees indented below it (exactly as
# EXPECTED), "render" draws the child rows over two screen pages and
# "print" puts them into the PDF (read back by pdftotext).
# Variables: CLI, SQLITE3, SQL, DB, REPORT, EXPECTED, OUT.
file(REMOVE "${DB}")
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
execute_process(COMMAND "${SQLITE3}" "${DB}" INPUT_FILE "${SQL}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "building the database failed: ${rc}")
endif()
execute_process(COMMAND "${CLI}" run "${REPORT}" --db "sqlite:${DB}"
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
file(READ "${EXPECTED}" want)
if(NOT rc EQUAL 0 OR NOT out STREQUAL want)
  message(FATAL_ERROR "run gave ${rc}:\n${out}${err}")
endif()
execute_process(COMMAND "${CLI}" render "${REPORT}" --db "sqlite:${DB}" --png "${OUT}/pages"
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT out MATCHES "page-2.png")
  message(FATAL_ERROR "render gave ${rc}:\n${out}${err}")
endif()
execute_process(COMMAND "${CLI}" print "${REPORT}" --db "sqlite:${DB}" --pdf "${OUT}/staff.pdf"
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "print gave ${rc}:\n${out}${err}")
endif()
execute_process(COMMAND pdftotext -layout "${OUT}/staff.pdf" - OUTPUT_VARIABLE text RESULT_VARIABLE rc)
# Engineering's employees and payroll, below their department.
if(NOT rc EQUAL 0 OR NOT text MATCHES "Engineering[^\n]*Denver.*Berg, Jonas.*Zhang, Mei.*6 employees *506,500.00")
  message(FATAL_ERROR "the printed report lacks the child rows:\n${text}")
endif()
