# Imports, changes files and databases that are no regular files: a FIFO,
# a link to a device, a folder and a file past the size cap are refused
# with a message (for the file past the cap, its size and the cap), never
# read without end or waited on; an edit script goes on after a refused
# changes file.
# Variables: CLI, SQLITE3, SQL (the edit table), REPORT (an inline-data
# report), EDIT_REPORT (a report over the edit table), WORK (a scratch folder).
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/folder.csv")
execute_process(COMMAND mkfifo "${WORK}/pipe.csv" RESULT_VARIABLE rc1)
file(CREATE_LINK /dev/zero "${WORK}/zero.csv" SYMBOLIC)
execute_process(COMMAND truncate -s 300M "${WORK}/huge.csv" RESULT_VARIABLE rc2)
if(NOT rc1 EQUAL 0 OR NOT rc2 EQUAL 0)
  message(FATAL_ERROR "making the inputs failed")
endif()
set(inputs "${WORK}/pipe.csv" "${WORK}/zero.csv" "${WORK}/folder.csv" "${WORK}/huge.csv" "${WORK}/missing.csv")

set(huge_import "the import file holds 314,572,800 bytes, more than the import file limit of 256 MiB")
set(huge_changes "the changes file holds 314,572,800 bytes, more than the changes file limit of 256 MiB")
foreach(input IN LISTS inputs)
  execute_process(COMMAND "${CLI}" run "${REPORT}" --import "${input}"
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 20)
  set(why "the import file cannot be read")
  if(input MATCHES "huge")
    set(why "${huge_import}")
  endif()
  string(FIND "${err}" "${why}" at)
  if(NOT rc EQUAL 1 OR at EQUAL -1 OR NOT out STREQUAL "")
    message(FATAL_ERROR "run --import ${input}: exit ${rc}\n${out}${err}")
  endif()
endforeach()

foreach(db "${WORK}/pipe.csv" "${WORK}/zero.csv" "${WORK}/folder.csv")
  execute_process(COMMAND "${CLI}" run "${EDIT_REPORT}" --db "sqlite:${db}"
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 20)
  if(NOT rc EQUAL 1 OR NOT err MATCHES "The database is not a regular file")
    message(FATAL_ERROR "run --db sqlite:${db}: exit ${rc}\n${out}${err}")
  endif()
endforeach()

set(db "${WORK}/items.db")
execute_process(COMMAND "${SQLITE3}" "${db}" INPUT_FILE "${SQL}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "building the database failed")
endif()
set(script "")
set(want "")
foreach(input IN LISTS inputs)
  string(APPEND script "changes apply ${input}\n")
  if(input MATCHES "huge")
    string(APPEND want "changes apply ${input}: refused: ${huge_changes}\n")
  else()
    string(APPEND want "changes apply ${input}: refused: the changes file cannot be read\n")
  endif()
endforeach()
string(APPEND script "delete 1\nrows\n")
file(WRITE "${WORK}/inputs.script" "${script}")
execute_process(COMMAND "${CLI}" edit "${EDIT_REPORT}" --db "sqlite:${db}" --script "${WORK}/inputs.script"
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 20)
string(APPEND want "delete 1: deleted\n")
string(FIND "${out}" "${want}" at)
if(NOT rc EQUAL 1 OR NOT at EQUAL 0 OR NOT out MATCHES "\n2\tpear's[^\n]*\n")
  message(FATAL_ERROR "edit: exit ${rc}\n${out}${err}")
endif()
file(REMOVE_RECURSE "${WORK}")
