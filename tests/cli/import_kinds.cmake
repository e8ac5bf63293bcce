# lorvantine run --import and the edit script's import: every import kind
# chosen by extension and, for a name that says nothing, by content: a dBASE
# table LibreOffice wrote, CSV with its header line, UTF-16 CSV, XML by
# position (also 3,000 rows, and a file cut short after them, refused with its
# line); a dBASE table cut short is refused with its record; the edit
# script's import adds the table's rows, which update writes to the database.
# Variables: CLI, SQLITE3, REPORT (inline rows id, name, amount, day),
# EDIT_REPORT and SQL (the edit table), DBF, CSV (the sheet LibreOffice read),
# WORK.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

set(inline "1\tAnna\t12.5\t1/5/2024\n2\tBo \"B\"\t-3\t\n3\t\t0.25\t12/31/2023\n")
set(sheet "1\tAnna\t2.5\t12/31/2006\n2\tZoë\t-17.25\t2/29/2024\n3\t\t0\t\n4\tO'Neil, Jr.\t1000000.5\t1/1/1999\n")

file(COPY "${DBF}" DESTINATION "${WORK}")
file(COPY_FILE "${DBF}" "${WORK}/sheet.table")
file(COPY_FILE "${CSV}" "${WORK}/sheet.csv")
file(COPY_FILE "${CSV}" "${WORK}/sheet.rows")
file(WRITE "${WORK}/people.xml"
  "<?xml version=\"1.0\"?>\n<rows>\n <r><id>5</id><name>X &amp; Y</name><amount>7.5</amount><day>2001-02-03</day></r>\n"
  " <r><id>6</id></r>\n</rows>\n")
file(COPY_FILE "${WORK}/people.xml" "${WORK}/people.data")
# UTF-16LE with its byte order mark: "8,wide €,1.5,"
execute_process(COMMAND /usr/bin/python3 -c
  "import sys; open(sys.argv[1],'wb').write('\\ufeff8,wide \\u20ac,1.5,\\r\\n'.encode('utf-16-le'))" "${WORK}/wide.csv")
set(people "5\tX & Y\t7.5\t2/3/2001\n6\t\t\t\n")

function(run_import file expected)
  execute_process(COMMAND "${CLI}" run "${REPORT}" --import "${WORK}/${file}"
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 60)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL "${inline}${expected}")
    message(FATAL_ERROR "run --import ${file}: exit ${rc}\n${out}${err}\nexpected:\n${inline}${expected}")
  endif()
endfunction()

run_import(sheet.dbf "${sheet}")
run_import(sheet.table "${sheet}")
run_import(sheet.csv "${sheet}")
run_import(sheet.rows "${sheet}")
run_import(people.xml "${people}")
run_import(people.data "${people}")
run_import(wide.csv "8\twide €\t1.5\t\n")

# A table cut short names its record; a header past the file is refused.
execute_process(COMMAND /usr/bin/python3 -c
  "import sys; open(sys.argv[1],'wb').write(open(sys.argv[2],'rb').read()[:-3])" "${WORK}/cut.dbf" "${DBF}")
execute_process(COMMAND "${CLI}" run "${REPORT}" --import "${WORK}/cut.dbf"
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 60)
if(NOT rc EQUAL 1 OR NOT err MATCHES "the dBASE file's record 4 is cut short" OR NOT out STREQUAL "")
  message(FATAL_ERROR "a table cut short: exit ${rc}\n${out}${err}")
endif()

# An XML file read as it streams in: many rows come in order; one cut short
# after them imports none and names the line of the fault.
set(many "<?xml version=\"1.0\"?>\n<rows>\n")
set(manyRows "")
foreach(i RANGE 1 3000)
  string(APPEND many " <r><id>${i}</id><name>n${i}</name><amount>${i}.5</amount></r>\n")
  string(APPEND manyRows "${i}\tn${i}\t${i}.5\t\n")
endforeach()
file(WRITE "${WORK}/many.xml" "${many}</rows>\n")
run_import(many.xml "${manyRows}")
file(WRITE "${WORK}/cut.xml" "${many} <r><id>3001</id>")
execute_process(COMMAND "${CLI}" run "${REPORT}" --import "${WORK}/cut.xml"
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 60)
if(NOT rc EQUAL 1 OR NOT out STREQUAL "" OR
   NOT err MATCHES "the XML import failed: The XML document cannot be loaded\\. line 3003: Premature end of data")
  message(FATAL_ERROR "an XML file cut short: exit ${rc}\n${out}${err}")
endif()

# The edit script: import, rows, update; the database then holds the rows.
set(db "${WORK}/items.db")
execute_process(COMMAND "${SQLITE3}" "${db}" INPUT_FILE "${SQL}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "building the database failed")
endif()
file(WRITE "${WORK}/edit.script" "import ${WORK}/sheet.dbf\nupdate\n")
execute_process(COMMAND "${CLI}" edit "${EDIT_REPORT}" --db "sqlite:${db}" --script "${WORK}/edit.script"
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 60)
if(NOT rc EQUAL 0 OR NOT out MATCHES "import [^\n]*sheet.dbf: 4 rows imported\n.*update: done: 4 inserted, 0 updated, 0 deleted")
  message(FATAL_ERROR "edit import: exit ${rc}\n${out}${err}")
endif()
execute_process(COMMAND "${SQLITE3}" "${db}" "SELECT id, name, price, born FROM items WHERE id IN (1,2,3,4) ORDER BY rowid"
                OUTPUT_VARIABLE rows RESULT_VARIABLE rc)
if(NOT rows MATCHES "1\\|Anna\\|2.5\\|2006-12-31\n.*2\\|Zoë\\|-17.25\\|2024-02-29\n.*4\\|O'Neil, Jr.\\|1000000.5\\|1999-01-01")
  message(FATAL_ERROR "the imported rows in the database:\n${rows}")
endif()
file(WRITE "${WORK}/bad.script" "import ${WORK}/cut.dbf\nrows\n")
execute_process(COMMAND "${CLI}" edit "${EDIT_REPORT}" --db "sqlite:${db}" --script "${WORK}/bad.script"
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 60)
if(rc EQUAL 0 OR NOT out MATCHES "cut.dbf: refused: the dBASE file's record 4 is cut short")
  message(FATAL_ERROR "edit import of a table cut short: exit ${rc}\n${out}${err}")
endif()
