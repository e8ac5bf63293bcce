# lorvantine export end to end: a report over a SQLite database of awkward
# values is exported in every written format, and each file is read back by
# the program made to read it (Python's csv module, LibreOffice, the sqlite3
# shell, or PostgreSQL's psql when PSQL is given) to the expected rows. Also
# the answer for an unknown format and for more rows than a
# worksheet holds.
# Variables: CLI, REPORT, SQL, EXPECTED, SQLITE3, PYTHON, READER, WORK;
# SOFFICE (the spreadsheet formats are read when given); PSQL and
# CONNINFO_FILE (only the SQL statements are exported and run in PostgreSQL).
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/profile")
set(db "${WORK}/values.db")
execute_process(COMMAND "${SQLITE3}" "${db}" INPUT_FILE "${SQL}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "sqlite3 could not load ${SQL}")
endif()

function(export expect_rc)
  execute_process(COMMAND "${CLI}" export ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL expect_rc)
    message(FATAL_ERROR "export ${ARGN}: exit ${rc}, expected ${expect_rc}\n${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

function(read_back)
  execute_process(COMMAND "${PYTHON}" "${READER}" "${EXPECTED}" ${ARGN} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the exported files do not read back as ${EXPECTED}")
  endif()
endfunction()

if(PSQL)
  file(STRINGS "${CONNINFO_FILE}" conninfo LIMIT_COUNT 1)
  if(NOT conninfo)
    message(FATAL_ERROR "no PostgreSQL test server (${CONNINFO_FILE})")
  endif()
  export(0 "${REPORT}" --db "sqlite:${db}" --as sql --out "${WORK}/values_pg.sql" --headers)
  read_back("sql=${WORK}/values_pg.sql" --psql "${PSQL}" --conninfo "${conninfo}")
  return()
endif()

set(formats csv:csv tsv:txt sql:sql)
if(SOFFICE)
  list(APPEND formats excel:xls excel5:xls xlsx:xlsx sylk:slk wks:wks wk1:wk1 dif:dif dbase3:dbf)
endif()
set(files "")
foreach(entry IN LISTS formats)
  string(REPLACE ":" ";" parts "${entry}")
  list(GET parts 0 format)
  list(GET parts 1 ext)
  set(file "${WORK}/values_${format}.${ext}")
  export(0 "${REPORT}" --db "sqlite:${db}" --as ${format} --out "${file}" --headers)
  if(NOT out STREQUAL "5 rows written to ${file}\n")
    message(FATAL_ERROR "export as ${format}: ${out}")
  endif()
  list(APPEND files "${format}=${file}")
endforeach()
read_back(${files} --sqlite3 "${SQLITE3}" --soffice "${SOFFICE}" --profile "${WORK}/profile")

# Without --headers the rows come alone.
export(0 "${REPORT}" --db "sqlite:${db}" --as csv --out "${WORK}/bare.csv")
file(READ "${WORK}/bare.csv" bare)
if(NOT bare MATCHES "^1,\"O'Neil, Jr.\",2.5,")
  message(FATAL_ERROR "a CSV file without headers:\n${bare}")
endif()

# An unknown format is a usage error, and no file is made.
export(2 "${REPORT}" --db "sqlite:${db}" --as nosuch --out "${WORK}/no.file")
if(NOT err MATCHES "unknown format 'nosuch'")
  message(FATAL_ERROR "an unknown format: ${err}")
endif()
if(EXISTS "${WORK}/no.file")
  message(FATAL_ERROR "a refused export made a file")
endif()
# PDF (printed: the report has no export.pdf settings) and XSL-FO (UTF-16LE
# behind its mark) are written.
export(0 "${REPORT}" --db "sqlite:${db}" --as pdf --out "${WORK}/rows.pdf")
file(READ "${WORK}/rows.pdf" head LIMIT 5 HEX)
if(NOT head STREQUAL "255044462d")
  message(FATAL_ERROR "the pdf export wrote no PDF")
endif()
export(0 "${REPORT}" --db "sqlite:${db}" --as xslfo --out "${WORK}/rows.fo")
file(READ "${WORK}/rows.fo" head LIMIT 4 HEX)
if(NOT head STREQUAL "fffe3c00")
  message(FATAL_ERROR "the xslfo export is not UTF-16LE behind its mark: ${head}")
endif()
export(2 "${REPORT}" --as csv)

# A worksheet holds 65,535 rows: one more is refused with the reason, and
# an older file of that name stays as it was.
file(WRITE "${WORK}/many.lxs" "release 10;\nlorvantine(units=1 processing=0)\ndetail(height=20)\n"
     "table(column=(type=long name=n dbname=\"many.n\") retrieve=\"SELECT n FROM many WHERE n <= :last\"\n"
     " arguments=((\"last\", number)))\n")
execute_process(COMMAND "${SQLITE3}" "${db}" "CREATE TABLE many (n INTEGER);"
                "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 65536) INSERT INTO many SELECT x FROM c;"
                RESULT_VARIABLE rc)
file(WRITE "${WORK}/many.xls" "older")
export(1 "${WORK}/many.lxs" --db "sqlite:${db}" --arg last=65536 --as excel --out "${WORK}/many.xls")
if(NOT err MATCHES "the report has 65536 rows; the excel format holds at most 65535 rows")
  message(FATAL_ERROR "too many rows for a worksheet: ${err}")
endif()
file(READ "${WORK}/many.xls" older)
if(NOT older STREQUAL "older")
  message(FATAL_ERROR "a refused export changed the file there")
endif()
export(1 "${WORK}/many.lxs" --db "sqlite:${db}" --arg last=65535 --as excel --out "${WORK}/many.xls" --headers)
export(0 "${WORK}/many.lxs" --db "sqlite:${db}" --arg last=65535 --as excel --out "${WORK}/many.xls")
