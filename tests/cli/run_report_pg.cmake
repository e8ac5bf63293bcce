# Loads SQL text into a fresh schema of the PostgreSQL test server, runs
# "lorvantine run" over it and checks the exit code and, when EXPECTED names
# a file, the exact output. SQLite's PRAGMA lines are left out and its
# DATETIME type reads as TIMESTAMP.
# Variables: CLI, PSQL, CONNINFO_FILE, SQL, SCHEMA, REPORT, ARGS ("|"-separated),
# EXPECT_RC, EXPECTED (optional).
file(STRINGS "${CONNINFO_FILE}" base LIMIT_COUNT 1)
if(NOT base)
  message(FATAL_ERROR "no PostgreSQL test server (${CONNINFO_FILE})")
endif()
set(conninfo "${base} options='-csearch_path=${SCHEMA}'")
execute_process(COMMAND "${PSQL}" "${base}" -q -v ON_ERROR_STOP=1
                        -c "DROP SCHEMA IF EXISTS ${SCHEMA} CASCADE" -c "CREATE SCHEMA ${SCHEMA}"
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "making the schema failed: ${rc}")
endif()
file(STRINGS "${SQL}" lines)
set(text "")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^PRAGMA")
    string(REGEX REPLACE "DATETIME" "TIMESTAMP" line "${line}")
    string(APPEND text "${line}\n")
  endif()
endforeach()
string(MAKE_C_IDENTIFIER "${SCHEMA}" tag)
set(loaded "${CMAKE_CURRENT_BINARY_DIR}/${tag}.sql")
file(WRITE "${loaded}" "${text}")
execute_process(COMMAND "${PSQL}" "${conninfo}" -q -v ON_ERROR_STOP=1 -f "${loaded}" RESULT_VARIABLE rc
                OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "loading ${SQL} failed: ${rc}")
endif()
string(REPLACE "|" ";" args "${ARGS}")
execute_process(COMMAND "${CLI}" run "${REPORT}" --db "postgresql:${conninfo}" ${args}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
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
