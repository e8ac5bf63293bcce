# Builds a SQLite database from SQL text, runs "lorvantine run" (or the
# SUBCOMMAND given, e.g. describe) over it and
# checks the exit code and, when EXPECTED names a file, the exact output.
# Variables: CLI, SQLITE3, SQL, DB, REPORT, ARGS ("|"-separated), EXPECT_RC,
# EXPECTED (optional), DBARG (optional: overrides "sqlite:${DB}"). Without
# SQL no database is built and no --db is given.
set(dbargs)
if(SQL)
  file(REMOVE "${DB}")
  execute_process(COMMAND "${SQLITE3}" "${DB}" INPUT_FILE "${SQL}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "building the database failed: ${rc}")
  endif()
  if(NOT DBARG)
    set(DBARG "sqlite:${DB}")
  endif()
  set(dbargs --db "${DBARG}")
endif()
string(REPLACE "|" ";" args "${ARGS}")
if(NOT SUBCOMMAND)
  set(SUBCOMMAND run)
endif()
execute_process(COMMAND "${CLI}" "${SUBCOMMAND}" "${REPORT}" ${dbargs} ${args}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
message("${out}${err}")
if(NOT rc EQUAL "${EXPECT_RC}")
  message(FATAL_ERROR "exit code ${rc}, expected ${EXPECT_RC}")
endif()
if(EXPECTED)
  file(READ "${EXPECTED}" want)
  if(NOT out STREQUAL want)
    message(FATAL_ERROR "output differs from ${EXPECTED}")
  endif()
endif()
