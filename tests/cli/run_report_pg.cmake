# Loads SQL text into a fresh schema of the PostgreSQL test server, runs
# "lorvantine run" (or "lorvantine edit" with SCRIPT) over it and checks the
# exit code, when EXPECTED names a file the exact output and, when ROWS
# names a file, the rows QUERY gives afterwards as psql -A -t prints them.
# With GENERATE_SELECT the report is the one "lorvantine generate" writes for
# that select (GENERATE_ARGS, "|"-separated, added to its command line).
# Variables: CLI, PSQL, CONNINFO_FILE, SQL, SCHEMA, REPORT, ARGS ("|"-separated),
# EXPECT_RC, EXPECTED, SCRIPT, QUERY and ROWS (optional); FIRST_SCRIPT and
# FIRST_EXPECTED (optional): an edit run before the checked one, both run in
# DIR (made afresh, DAMAGED copied into it).
include("${CMAKE_CURRENT_LIST_DIR}/../platform/pg/pg_schema.cmake")
string(MAKE_C_IDENTIFIER "${SCHEMA}" tag)
lv_pg_load_schema("${PSQL}" "${CONNINFO_FILE}" "${SCHEMA}" "${SQL}" "${CMAKE_CURRENT_BINARY_DIR}/${tag}.sql" conninfo)
string(REPLACE "|" ";" args "${ARGS}")
if(GENERATE_SELECT)
  # The report is generated for the select over the loaded tables first.
  set(REPORT "${CMAKE_CURRENT_BINARY_DIR}/${tag}.lxs")
  string(REPLACE "|" ";" generateArgs "${GENERATE_ARGS}")
  execute_process(COMMAND "${CLI}" generate --db "postgresql:${conninfo}" --select "${GENERATE_SELECT}"
                          ${generateArgs} --out "${REPORT}"
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "generating the report failed: ${out}${err}")
  endif()
endif()
set(command run)
if(SCRIPT)
  set(command edit)
  list(APPEND args --script "${SCRIPT}")
endif()
set(dir "${CMAKE_CURRENT_BINARY_DIR}")
if(FIRST_SCRIPT)
  set(dir "${DIR}")
  file(REMOVE_RECURSE "${dir}")
  file(MAKE_DIRECTORY "${dir}")
  file(COPY "${DAMAGED}" DESTINATION "${dir}")
  execute_process(COMMAND "${CLI}" edit "${REPORT}" --db "postgresql:${conninfo}" --script "${FIRST_SCRIPT}"
                  WORKING_DIRECTORY "${dir}" OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  message("${out}${err}")
  file(READ "${FIRST_EXPECTED}" want)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL want)
    message(FATAL_ERROR "the first run gave exit code ${rc} or output other than ${FIRST_EXPECTED}")
  endif()
endif()
execute_process(COMMAND "${CLI}" ${command} "${REPORT}" --db "postgresql:${conninfo}" ${args}
                WORKING_DIRECTORY "${dir}" OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(ROWS)
  execute_process(COMMAND "${PSQL}" "${conninfo}" -q -A -t -c "${QUERY}" OUTPUT_VARIABLE rows RESULT_VARIABLE rowsRc)
endif()
file(STRINGS "${CONNINFO_FILE}" base LIMIT_COUNT 1)
execute_process(COMMAND "${PSQL}" "${base}" -q -c "DROP SCHEMA IF EXISTS ${SCHEMA} CASCADE" OUTPUT_QUIET)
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
if(ROWS)
  message("${rows}")
  file(READ "${ROWS}" wantRows)
  if(NOT rowsRc EQUAL 0 OR NOT rows STREQUAL wantRows)
    message(FATAL_ERROR "the table's rows differ from ${ROWS}")
  endif()
endif()
