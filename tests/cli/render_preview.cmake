# Builds the sample database and writes the grouped example's print preview
# pages with "lorvantine render --preview": the report window's preview, one
# PNG a previewed page (one: the report's rows fit a sheet), each the US
# Letter sheet at 96 dpi (816 x 1056, read from the PNG header) with the
# page drawn on it; at --zoom 50 the sheet is half as large.
# Variables: CLI, SQLITE3, SQL, DB, REPORT, OUT.
file(REMOVE "${DB}")
file(REMOVE_RECURSE "${OUT}")
execute_process(COMMAND "${SQLITE3}" "${DB}" INPUT_FILE "${SQL}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "building the database failed: ${rc}")
endif()
execute_process(COMMAND "${CLI}" render "${REPORT}" --db "sqlite:${DB}" --arg "since=2024-01-01 00:00:00"
                --png "${OUT}" --preview OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "exit code ${rc}: ${out}${err}")
endif()
string(STRIP "${out}" out)
string(REPLACE "\n" ";" files "${out}")
if(NOT files STREQUAL "${OUT}/page-1.png")
  message(FATAL_ERROR "pages written: ${files}")
endif()
foreach(f IN LISTS files)
  file(READ "${f}" sig LIMIT 8 HEX)
  file(READ "${f}" size OFFSET 16 LIMIT 8 HEX)
  if(NOT sig STREQUAL "89504e470d0a1a0a" OR NOT size STREQUAL "0000033000000420")
    message(FATAL_ERROR "'${f}' is not an 816 x 1056 PNG (${sig} ${size})")
  endif()
endforeach()
# The first page holds the report's text: far more than a blank sheet.
file(SIZE "${OUT}/page-1.png" bytes)
if(bytes LESS 20000)
  message(FATAL_ERROR "page 1 is nearly blank (${bytes} bytes)")
endif()
file(GLOB left "${OUT}/sheet-*")
if(left)
  message(FATAL_ERROR "printed sheets left behind: ${left}")
endif()
execute_process(COMMAND "${CLI}" render "${REPORT}" --db "sqlite:${DB}" --arg "since=2024-01-01 00:00:00"
                --png "${OUT}/half" --zoom 50 --preview OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "exit code ${rc} at 50 %: ${out}${err}")
endif()
file(READ "${OUT}/half/page-1.png" size OFFSET 16 LIMIT 8 HEX)
if(NOT size STREQUAL "0000019800000210")
  message(FATAL_ERROR "the sheet at 50 % is not 408 x 528 (${size})")
endif()
