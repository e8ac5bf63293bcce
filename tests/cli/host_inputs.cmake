# The host's commands given report files they cannot use: each ends with a
# message naming the file and exit code 1, never an abort or an endless read.
# Variables: CLI, WORK (a scratch directory), DB (an SQLite file for run).
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/folder.lxs")
execute_process(COMMAND mkfifo "${WORK}/pipe.lxs" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "mkfifo failed")
endif()
# A sparse file beyond the size cap.
execute_process(COMMAND truncate -s 17M "${WORK}/huge.lxs" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "truncate failed")
endif()

# case: file | expected text in the message
set(cases
  "${WORK}/folder.lxs|is a directory"
  "${WORK}/pipe.lxs|is not a regular file"
  "/dev/zero|is not a regular file"
  "${WORK}/huge.lxs|is larger than 16 MiB"
  "${WORK}/missing.lxs|No such file")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 file)
  list(GET parts 1 want)
  foreach(command check syntax run)
    set(extra)
    if(command STREQUAL "run")
      set(extra --db "sqlite:${DB}")
    endif()
    execute_process(COMMAND "${CLI}" ${command} "${file}" ${extra}
                    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 20)
    if(NOT rc EQUAL 1)
      message(FATAL_ERROR "${command} ${file}: exit ${rc}, expected 1\n${out}${err}")
    endif()
    string(FIND "${err}" "${want}" at)
    string(FIND "${err}" "${file}" named)
    if(at EQUAL -1 OR named EQUAL -1)
      message(FATAL_ERROR "${command} ${file}: message lacks '${want}' or the file name: ${err}")
    endif()
  endforeach()
endforeach()
