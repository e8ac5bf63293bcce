# "lorvantine serve" over the sample database: loads examples/sample.sql into
# a fresh SQLite file or PostgreSQL schema and runs a driver (serve_pages.js,
# serve_probe.js) over the example reports with CLI EXAMPLES DATABASE READER
# WORK; READER is the command that prints a query's rows.
# Variables: CLI, NODE, DRIVER, EXAMPLES, WORK; SQLITE3 for SQLite, or PSQL,
# CONNINFO_FILE and SCHEMA for PostgreSQL.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(sql "${EXAMPLES}/sample.sql")
if(PSQL)
  file(STRINGS "${CONNINFO_FILE}" base LIMIT_COUNT 1)
  if(NOT base)
    message(FATAL_ERROR "no PostgreSQL test server (${CONNINFO_FILE})")
  endif()
  set(conninfo "${base} options='-csearch_path=${SCHEMA}'")
  execute_process(COMMAND "${PSQL}" "${base}" -q -v ON_ERROR_STOP=1
                          -c "DROP SCHEMA IF EXISTS ${SCHEMA} CASCADE" -c "CREATE SCHEMA ${SCHEMA}"
                  RESULT_VARIABLE rc)
  # SQLite's PRAGMA lines are left out and its DATETIME type reads as TIMESTAMP.
  file(STRINGS "${sql}" lines)
  set(text "")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^PRAGMA")
      string(REGEX REPLACE "DATETIME" "TIMESTAMP" line "${line}")
      string(APPEND text "${line}\n")
    endif()
  endforeach()
  file(WRITE "${WORK}/sample.sql" "${text}")
  execute_process(COMMAND "${PSQL}" "${conninfo}" -q -v ON_ERROR_STOP=1 -f "${WORK}/sample.sql"
                  RESULT_VARIABLE rc2 OUTPUT_QUIET)
  if(NOT rc EQUAL 0 OR NOT rc2 EQUAL 0)
    message(FATAL_ERROR "loading ${sql} failed")
  endif()
  set(database "postgresql:${conninfo}")
  string(REPLACE "\"" "\\\"" quoted "${conninfo}")
  set(reader "[\"${PSQL}\", \"${quoted}\", \"-A\", \"-t\", \"-c\"]")
else()
  execute_process(COMMAND "${SQLITE3}" "${WORK}/sample.db" INPUT_FILE "${sql}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "loading ${sql} failed")
  endif()
  set(database "sqlite:${WORK}/sample.db")
  set(reader "[\"${SQLITE3}\", \"${WORK}/sample.db\"]")
endif()
execute_process(COMMAND "${NODE}" "${DRIVER}" "${CLI}" "${EXAMPLES}" "${database}" "${reader}" "${WORK}"
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
message("${out}")
if(NOT rc EQUAL 0 OR NOT out MATCHES "done\n$")
  message(FATAL_ERROR "the run failed (${rc}):\n${err}")
endif()
