# "lorvantine serve" over the sample database: loads examples/sample.sql into
# a fresh SQLite file or PostgreSQL schema and runs a driver (serve_pages.js,
# serve_probe.js) over the example reports with CLI EXAMPLES DATABASE READER
# WORK; READER is the command that prints a query's rows.
# Variables: CLI, NODE, DRIVER, EXAMPLES, WORK; SQLITE3 for SQLite, or PSQL,
# CONNINFO_FILE and SCHEMA for PostgreSQL.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(sql "${EXAMPLES}/sample.sql")
include("${CMAKE_CURRENT_LIST_DIR}/../platform/pg/pg_schema.cmake")
if(PSQL)
  lv_pg_load_schema("${PSQL}" "${CONNINFO_FILE}" "${SCHEMA}" "${sql}" "${WORK}/sample.sql" conninfo)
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
