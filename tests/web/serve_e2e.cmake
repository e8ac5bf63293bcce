# The web host end to end: loads the items into a fresh SQLite file or
# PostgreSQL schema, lets serve_drive.js page, edit, append, delete and save
# through "lorvantine serve" in headless Chromium, then reads the table back
# (the edited row's name and price, the appended row, the row count).
# Variables: CLI, NODE, DRIVER, REPORT, SQL, WORK; SQLITE3 for SQLite, or
# PSQL, CONNINFO_FILE and SCHEMA for PostgreSQL; FORM "xhtml" for the
# pages' XHTML form.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(rows_query "SELECT id, name, price FROM items WHERE id IN (12, 21, 100) ORDER BY id")
set(count_query "SELECT count(*) FROM items")
include("${CMAKE_CURRENT_LIST_DIR}/../platform/pg/pg_schema.cmake")
if(PSQL)
  lv_pg_load_schema("${PSQL}" "${CONNINFO_FILE}" "${SCHEMA}" "${SQL}" "${WORK}/items.sql" conninfo)
  set(database "postgresql:${conninfo}")
  set(reader "${PSQL}" "${conninfo}" -A -t -c "${rows_query}" -c "${count_query}")
else()
  execute_process(COMMAND "${SQLITE3}" "${WORK}/items.db" INPUT_FILE "${SQL}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "loading ${SQL} failed")
  endif()
  set(database "sqlite:${WORK}/items.db")
  set(reader "${SQLITE3}" "${WORK}/items.db" "${rows_query}; ${count_query};")
endif()
execute_process(COMMAND "${NODE}" "${DRIVER}" "${CLI}" "${REPORT}" "${database}" ${FORM}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
message("${out}")
if(NOT rc EQUAL 0 OR NOT out MATCHES "done\n$")
  message(FATAL_ERROR "the browser run failed (${rc}):\n${err}")
endif()
execute_process(COMMAND ${reader} OUTPUT_VARIABLE rows RESULT_VARIABLE rc)
set(expected "12|Zed O'Hara ~ \"q\"|7.25\n100|New row|9.99\n25\n")
if(NOT rc EQUAL 0 OR NOT rows STREQUAL expected)
  message(FATAL_ERROR "the table afterwards:\n${rows}\nexpected:\n${expected}")
endif()
