# Loads SQL text into a fresh schema of the PostgreSQL test server, for the
# test scripts run with "cmake -P". SQLite's PRAGMA lines are left out and
# its DATETIME type reads as TIMESTAMP, so one SQL file serves both.

# lv_pg_load_schema(PSQL CONNINFO_FILE SCHEMA SQL LOADED OUT): drops and
# makes SCHEMA, writes the converted SQL to the file LOADED and runs it
# there; OUT is set to the connection text whose search path is SCHEMA.
function(lv_pg_load_schema psql conninfoFile schema sql loaded out)
  file(STRINGS "${conninfoFile}" base LIMIT_COUNT 1)
  if(NOT base)
    message(FATAL_ERROR "no PostgreSQL test server (${conninfoFile})")
  endif()
  set(conninfo "${base} options='-csearch_path=${schema}'")
  execute_process(COMMAND "${psql}" "${base}" -q -v ON_ERROR_STOP=1
                          -c "DROP SCHEMA IF EXISTS ${schema} CASCADE" -c "CREATE SCHEMA ${schema}"
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "making the schema ${schema} failed: ${rc}")
  endif()
  file(STRINGS "${sql}" lines)
  set(text "")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^PRAGMA")
      string(REGEX REPLACE "DATETIME" "TIMESTAMP" line "${line}")
      string(APPEND text "${line}\n")
    endif()
  endforeach()
  file(WRITE "${loaded}" "${text}")
  execute_process(COMMAND "${psql}" "${conninfo}" -q -v ON_ERROR_STOP=1 -f "${loaded}" RESULT_VARIABLE rc
                  OUTPUT_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "loading ${sql} failed: ${rc}")
  endif()
  set(${out} "${conninfo}" PARENT_SCOPE)
endfunction()
