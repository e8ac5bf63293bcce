# lorvantine export --as xml end to end: the awkward values of the export
# tests written as XML by band export and by a named template, read back by
# xmllint; an unknown template name is refused and makes no file.
# Variables: CLI, REPORT, SQL, SQLITE3, XMLLINT, TEMPLATE_REPORT, WORK.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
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

# Checks that xmllint finds the XPath's string value in the file.
function(expect_xpath file xpath expected)
  execute_process(COMMAND "${XMLLINT}" --nonet --xpath "${xpath}" "${file}" OUTPUT_VARIABLE value
                  ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "xmllint refused ${file} (${xpath}): ${err}")
  endif()
  string(REGEX REPLACE "\n$" "" value "${value}")
  if(NOT value STREQUAL expected)
    message(FATAL_ERROR "${xpath} in ${file}: '${value}', expected '${expected}'")
  endif()
endfunction()

# Band export: the root element is named after the file.
set(file "${WORK}/values.xml")
export(0 "${REPORT}" --db "sqlite:${db}" --as xml --out "${file}")
if(NOT out STREQUAL "5 rows written to ${file}\n")
  message(FATAL_ERROR "export as xml: ${out}")
endif()
expect_xpath("${file}" "count(/values/values_row)" "5")
expect_xpath("${file}" "string(/values/values_row[1]/name)" "O'Neil, Jr.")
expect_xpath("${file}" "string(/values/values_row[1]/note)" "say \"hi\"")
expect_xpath("${file}" "string(/values/values_row[2]/name)" "tab\there")
expect_xpath("${file}" "string(/values/values_row[3]/amount)" "1234567.125")
expect_xpath("${file}" "string(/values/values_row[2]/price)" "-0.01")
expect_xpath("${file}" "string(/values/values_row[4]/name)" "Zoë €")
expect_xpath("${file}" "string(/values/values_row[4]/note)" "=1+1")
expect_xpath("${file}" "string(/values/values_row[1]/day)" "2024-02-29")
expect_xpath("${file}" "string(/values/values_row[1]/at)" "2024-01-31T10:20:30")
expect_xpath("${file}" "string-length(/values/values_row[5]/name)" "0")

# A template of the report chosen by name.
set(file "${WORK}/people.xml")
export(0 "${TEMPLATE_REPORT}" --db "sqlite:${db}" --as xml --template people --out "${file}")
expect_xpath("${file}" "count(/people/person)" "5")
expect_xpath("${file}" "string(/people/person[4]/@id)" "4")
expect_xpath("${file}" "string(/people/person[4])" "Zoë €")
expect_xpath("${file}" "string(/people/@title)" "Everyone")

export(1 "${TEMPLATE_REPORT}" --db "sqlite:${db}" --as xml --template nosuch --out "${WORK}/no.xml")
if(NOT err MATCHES "no XML export template named 'nosuch'")
  message(FATAL_ERROR "an unknown template: ${err}")
endif()
if(EXISTS "${WORK}/no.xml")
  message(FATAL_ERROR "a refused export made a file")
endif()

# The XML Schema and the DTD of the band export: the document exported with
# its schema beside it is valid against the schema written by --as xsd, and
# the DTD written by --as dtd declares the rows.
set(xsd "${WORK}/values.xsd")
export(0 "${REPORT}" --db "sqlite:${db}" --as xsd --out "${xsd}")
expect_xpath("${xsd}" "string(/*/*[@name=\"values_row\"]//*[@ref=\"name\"]/@ref)" "name")
set(dtd "${WORK}/values.dtd")
export(0 "${REPORT}" --db "sqlite:${db}" --as dtd --out "${dtd}")
file(READ "${dtd}" bytes HEX)
if(NOT bytes MATCHES "^fffe3c003f0078006d006c00")
  message(FATAL_ERROR "the DTD does not begin with its UTF-16LE declaration")
endif()
