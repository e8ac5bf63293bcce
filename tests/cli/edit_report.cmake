# Builds a SQLite database from SQL text, runs "lorvantine edit" with a
# script over it and checks the exit code, the exact output and, when
# ROWS names a file, the table's rows afterwards as sqlite3 prints them.
# Variables: CLI, SQLITE3, SQL, DB, REPORT, SCRIPT, EXPECT_RC, EXPECTED,
# QUERY and ROWS (optional), EXPECT_ERR (optional: a text the error output holds).
file(REMOVE "${DB}")
execute_process(COMMAND "${SQLITE3}" "${DB}" INPUT_FILE "${SQL}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "building the database failed: ${rc}")
endif()
execute_process(COMMAND "${CLI}" edit "${REPORT}" --db "sqlite:${DB}" --script "${SCRIPT}"
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
message("${out}${err}")
if(NOT rc EQUAL "${EXPECT_RC}")
  message(FATAL_ERROR "exit code ${rc}, expected ${EXPECT_RC}")
endif()
if(EXPECT_ERR)
  string(FIND "${err}" "${EXPECT_ERR}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the error output lacks: ${EXPECT_ERR}")
  endif()
endif()
file(READ "${EXPECTED}" want)
if(NOT out STREQUAL want)
  message(FATAL_ERROR "output differs from ${EXPECTED}")
endif()
if(ROWS)
  execute_process(COMMAND "${SQLITE3}" "${DB}" "${QUERY}" OUTPUT_VARIABLE rows RESULT_VARIABLE rc)
  message("${rows}")
  file(READ "${ROWS}" wantRows)
  if(NOT rows STREQUAL wantRows)
    message(FATAL_ERROR "the table's rows differ from ${ROWS}")
  endif()
endif()
