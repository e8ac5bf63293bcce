# "lorvantine generate" over a SQLite database built from SQL text: the
# generated reports compile, retrieve the rows, render and update through
# the table's key, a report of every presentation style compiles, retrieves
# and draws, also for a table whose names and values hold quotes,
# tildes and line ends; a bad style string warns, a bad select is refused.
# Variables: CLI, SQLITE3, SQL, ODD_SQL, WORK, EXPECTED_EMPLOYEES,
# EXPECTED_ODD, RAISE_SCRIPT and EXPECTED_RAISE (an edit through the key).
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(db "${WORK}/generate.db")
foreach(sql "${SQL}" "${ODD_SQL}")
  execute_process(COMMAND "${SQLITE3}" "${db}" INPUT_FILE "${sql}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "building the database from ${sql} failed: ${rc}")
  endif()
endforeach()

# Runs the command line; checks the exit code; out and err hold the output.
function(lv expect)
  execute_process(COMMAND "${CLI}" ${ARGN} OUTPUT_VARIABLE o ERROR_VARIABLE e RESULT_VARIABLE rc
                  WORKING_DIRECTORY "${WORK}")
  message("${o}${e}")
  if(NOT rc EQUAL "${expect}")
    message(FATAL_ERROR "lorvantine ${ARGN}: exit code ${rc}, expected ${expect}")
  endif()
  set(out "${o}" PARENT_SCOPE)
  set(err "${e}" PARENT_SCOPE)
endfunction()

function(expect_output file)
  file(READ "${file}" want)
  if(NOT out STREQUAL want)
    message(FATAL_ERROR "output differs from ${file}")
  endif()
endfunction()

# A select with an argument, written into a file.
lv(0 generate --db "sqlite:${db}" --arg low=number --out employees.lxs
   --select "SELECT emp_id, first_name, last_name, hire_date, salary FROM employees WHERE salary > :low ORDER BY emp_id")
lv(0 check employees.lxs)
# A write that fails (the file size limit stands for a full disk) keeps the
# report that was there.
file(READ "${WORK}/employees.lxs" before)
execute_process(COMMAND sh -c "trap '' XFSZ; ulimit -f 0; exec \"$0\" generate --db \"$1\" --out employees.lxs --select \"SELECT emp_id FROM employees\""
                        "${CLI}" "sqlite:${db}" WORKING_DIRECTORY "${WORK}"
                OUTPUT_VARIABLE o ERROR_VARIABLE e RESULT_VARIABLE rc)
file(READ "${WORK}/employees.lxs" after)
file(GLOB left "${WORK}/.employees.lxs.*")
if(NOT rc EQUAL 1 OR NOT before STREQUAL after OR left)
  message(FATAL_ERROR "generate onto a full disk: exit ${rc}, the file changed or '${left}' was left\n${o}${e}")
endif()
lv(0 run employees.lxs --db "sqlite:${db}" --arg low=90000)
expect_output("${EXPECTED_EMPLOYEES}")
lv(0 render employees.lxs --db "sqlite:${db}" --arg low=90000 --png pages)
if(NOT EXISTS "${WORK}/pages/page-1.png")
  message(FATAL_ERROR "no page was drawn")
endif()
lv(0 edit employees.lxs --db "sqlite:${db}" --arg low=90000 --script "${RAISE_SCRIPT}")
expect_output("${EXPECTED_RAISE}")

# Every presentation style over the sample database: the report compiles,
# retrieves and draws a page. The OLE style is only written (the compiler
# has no OLE object yet).
set(staff "SELECT d.name AS department, e.last_name, e.hire_date, e.salary FROM employees e JOIN departments d ON d.dept_id = e.dept_id ORDER BY d.name, e.last_name")
foreach(style "tabular" "grid" "query" "form" "group) group(1) title(\"Salaries\"" "label" "graph" "tree) group(1"
              "gridtree) group(1" "crosstab" "nested")
  string(REGEX MATCH "^[a-z]+" kind "${style}")
  lv(0 generate --db "sqlite:${db}" --select "${staff}" --style "style(type=${style})" --out "${kind}.lxs")
  if(NOT err STREQUAL "")
    message(FATAL_ERROR "generate ${kind}: ${err}")
  endif()
  lv(0 check "${kind}.lxs")
  lv(0 run "${kind}.lxs" --db "sqlite:${db}")
  if(NOT out MATCHES "^Administration\tLindqvist\t")
    message(FATAL_ERROR "${kind}: the rows were not retrieved")
  endif()
  lv(0 render "${kind}.lxs" --db "sqlite:${db}" --png "${kind}")
  if(NOT EXISTS "${WORK}/${kind}/page-1.png")
    message(FATAL_ERROR "${kind}: no page was drawn")
  endif()
endforeach()
lv(0 generate --db "sqlite:${db}" --select "${staff}" --style "style(type=ole)")
if(NOT out MATCHES "detail\\(height=0\\)ole\\(band=background ")
  message(FATAL_ERROR "the OLE style has no OLE object")
endif()

# Hostile names and values: generated on standard output.
lv(0 generate --db "sqlite:${db}" --select "SELECT * FROM \"odd\"\"t~x\"")
file(WRITE "${WORK}/odd.lxs" "${out}")
lv(0 check odd.lxs)
lv(0 run odd.lxs --db "sqlite:${db}")
expect_output("${EXPECTED_ODD}")
file(WRITE "${WORK}/odd.script" "set 2 c_d plain\nupdate\n")
lv(0 edit odd.lxs --db "sqlite:${db}" --script odd.script)
execute_process(COMMAND "${SQLITE3}" "${db}" "SELECT \"c~d\" FROM \"odd\"\"t~x\" WHERE \"a\"\"b\" = 2"
                OUTPUT_VARIABLE changed)
if(NOT changed STREQUAL "plain\n")
  message(FATAL_ERROR "the odd table was not updated: ${changed}")
endif()

# A style string that does not parse: the defaults, with a warning.
lv(0 generate --db "sqlite:${db}" --select "SELECT name FROM departments" --style "style(type=pivot)")
if(NOT err MATCHES "warning: Style string 'style\\(type=pivot\\)' is not valid\\.")
  message(FATAL_ERROR "no warning for the style string")
endif()
# Refusals: the database's message; an argument of no type; usage.
lv(1 generate --db "sqlite:${db}" --select "SELECT nope FROM employees")
if(NOT err MATCHES "no such column: nope")
  message(FATAL_ERROR "the database's message is missing")
endif()
lv(1 generate --db "sqlite:${db}" --select "SELECT 1" --arg x=float)
lv(1 generate --db "sqlite:${WORK}/missing.db" --select "SELECT 1")
lv(2 generate --db "sqlite:${db}")
