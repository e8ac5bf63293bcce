# Object libraries and saved-report files from the command line: a report
# added to a library and read back as LIB(NAME), listed, extracted and
# deleted; a report saved as a compound file (checked by olefile, an
# independent reader) and in the portable form, and loaded from either.
# Variables: CLI, REPORT, PYTHON, LISTER, WORK.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(lib "${WORK}/Reports.lib")

function(run expect_rc)
  execute_process(COMMAND "${CLI}" ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL expect_rc)
    message(FATAL_ERROR "${ARGN}: exit ${rc}, expected ${expect_rc}\n${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

function(olefile path)
  execute_process(COMMAND "${PYTHON}" "${LISTER}" ${path} ${ARGN} OUTPUT_VARIABLE listing ERROR_VARIABLE err
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "olefile cannot read ${path}: ${err}")
  endif()
  set(listing "${listing}" PARENT_SCOPE)
endfunction()

run(0 syntax "${REPORT}")
set(direct "${out}")
run(0 run "${REPORT}")
set(rows "${out}")

# Library: add under the file's name and under another, list in that order.
run(0 library "${lib}" add "${REPORT}")
run(0 library "${lib}" add "${REPORT}" other)
run(0 library "${lib}" list)
if(NOT out MATCHES "^inline_data\\.lxo\t[0-9]+\t[0-9][0-9]/[0-9][0-9]/[0-9][0-9][0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]\t\nother\\.lxo\t[0-9]+\t[^\n]+\n$")
  message(FATAL_ERROR "library list:\n${out}")
endif()
olefile("${lib}")
if(NOT listing MATCHES "^stream \\\\x01Entries [0-9]+\nstream inline_data\\.lxo [0-9]+\nstream other\\.lxo [0-9]+\n$")
  message(FATAL_ERROR "olefile's view of the library:\n${listing}")
endif()

# LIB(NAME) stands for the report wherever a command takes one.
run(0 syntax "${lib}(inline_data)")
if(NOT out STREQUAL direct)
  message(FATAL_ERROR "syntax of LIB(NAME):\n${out}\n--- expected\n${direct}")
endif()
run(0 run "${lib}(OTHER.lxo)")
if(NOT out STREQUAL rows)
  message(FATAL_ERROR "run of LIB(NAME):\n${out}\n--- expected\n${rows}")
endif()
run(0 library "${lib}" extract other "${WORK}/other.lxo")
run(0 syntax "${WORK}/other.lxo")
if(NOT out STREQUAL direct)
  message(FATAL_ERROR "syntax of the extracted entry:\n${out}")
endif()
# An extract whose write fails (the file size limit stands for a full disk)
# keeps the file that was there and leaves nothing beside it.
file(READ "${WORK}/other.lxo" before HEX)
execute_process(COMMAND sh -c "trap '' XFSZ; ulimit -f 0; exec \"$0\" library \"$1\" extract other \"$2\""
                        "${CLI}" "${lib}" "${WORK}/other.lxo"
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 1)
  message(FATAL_ERROR "extract onto a full disk: exit ${rc}, expected 1\n${out}${err}")
endif()
file(READ "${WORK}/other.lxo" after HEX)
file(GLOB left "${WORK}/.other.lxo.*")
if(NOT before STREQUAL after OR left)
  message(FATAL_ERROR "extract onto a full disk changed the file that was there or left '${left}'")
endif()
run(1 syntax "${lib}(missing)")  # as any report that cannot be read
if(NOT err MATCHES "no entry of that name")
  message(FATAL_ERROR "a missing entry: ${err}")
endif()
run(0 library "${lib}" delete other)
run(1 library "${lib}" delete other)
run(0 library "${lib}" list)
if(NOT out MATCHES "^inline_data\\.lxo\t[^\n]+\n$")
  message(FATAL_ERROR "library list after delete:\n${out}")
endif()
run(1 library "${WORK}/none.lib" list)
run(1 library "${REPORT}" add "${REPORT}")  # a file that is no library is left alone

# Saved-report files: a compound file another reader lists, and the portable form.
run(0 save "${REPORT}" --out "${WORK}/saved.qmr")
olefile("${WORK}/saved.qmr")
if(NOT listing MATCHES "^storage lxstg\nstorage neststg\nstorage olestg\nstream FSInfo 132\nstream RSM 16\nstream data [0-9]+\nstream lxstg/lxlookup 4\nstream object [0-9]+\nstream original_data [0-9]+\nstream source [0-9]+\n$")
  message(FATAL_ERROR "olefile's view of the saved file:\n${listing}")
endif()
olefile("${WORK}/saved.qmr" FSInfo)
if(NOT listing MATCHES "^84006900(00)+\n$")
  message(FATAL_ERROR "FSInfo: ${listing}")
endif()
run(0 save "${lib}(inline_data)" --out "${WORK}/portable.qmr" --portable)
# A save stores the source of the report as it ran (its run settings
# included), the same whichever form the file takes.
run(0 syntax "${WORK}/saved.qmr")
set(saved "${out}")
if(NOT saved MATCHES "column=\\(type=char\\(20\\) updatewhereclause=yes name=name dbname=\"t.name\"")
  message(FATAL_ERROR "syntax of the saved file:\n${saved}")
endif()
run(0 syntax "${WORK}/portable.qmr")
if(NOT out STREQUAL saved)
  message(FATAL_ERROR "syntax of the portable file:\n${out}\n--- the compound file's\n${saved}")
endif()
run(0 describe "${WORK}/portable.qmr" "lorvantine.table.columns")
# A cut file is refused with the reason.
execute_process(COMMAND head -c 700 "${WORK}/saved.qmr" OUTPUT_FILE "${WORK}/cut.qmr")
run(1 syntax "${WORK}/cut.qmr")
if(NOT err MATCHES "not a usable saved-report file")
  message(FATAL_ERROR "a cut file: ${err}")
endif()
run(2 save "${REPORT}")

# A file that is no library is never changed by the library command: the
# message names the file and says what it is.
run(0 export "${REPORT}" --as excel5 --out "${WORK}/sheet.xls")
run(0 image "${REPORT}" "${WORK}/compiled.lxc")
set(not_libraries
  "${WORK}/saved.qmr" "is a saved-report file, not a library"
  "${WORK}/portable.qmr" "is a saved-report file in the portable form, not a library"
  "${WORK}/sheet.xls" "is a compound file but not a library"
  "${WORK}/compiled.lxc" "is a compiled report, not a library"
  "${REPORT}" "is not a library: it is no compound file")
list(LENGTH not_libraries count)
math(EXPR last "${count} - 1")
foreach(i RANGE 0 ${last} 2)
  math(EXPR j "${i} + 1")
  list(GET not_libraries ${i} file)
  list(GET not_libraries ${j} what)
  file(READ "${file}" before HEX)
  foreach(verb "add;${REPORT}" "delete;other" "list")
    run(1 library "${file}" ${verb})
    string(FIND "${err}" "'${file}' ${what}" at)
    if(at LESS 0)
      message(FATAL_ERROR "library ${verb} on ${file}: expected '${what}', got: ${err}")
    endif()
  endforeach()
  file(READ "${file}" after HEX)
  if(NOT before STREQUAL after)
    message(FATAL_ERROR "library add changed ${file}, which is no library")
  endif()
endforeach()
