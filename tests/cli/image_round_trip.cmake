# The image command writes a report's compiled form; syntax reads it back to
# the text the source itself writes, in either byte order. A damaged compiled
# report is refused with exit 1. Variables: CLI, REPORT, WORK.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND "${CLI}" syntax "${REPORT}" OUTPUT_VARIABLE direct RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "syntax of the source: exit ${rc}")
endif()
foreach(order little big)
  set(flag)
  if(order STREQUAL "big")
    set(flag --big-endian)
  endif()
  execute_process(COMMAND "${CLI}" image "${REPORT}" "${WORK}/${order}.lxo" ${flag}
                  ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "image (${order}): exit ${rc}\n${err}")
  endif()
  execute_process(COMMAND "${CLI}" syntax "${WORK}/${order}.lxo" OUTPUT_VARIABLE loaded ERROR_VARIABLE err
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT loaded STREQUAL direct)
    message(FATAL_ERROR "syntax of the image (${order}): exit ${rc}\n${err}\n${loaded}\n--- expected\n${direct}")
  endif()
endforeach()
# The first 200 bytes of an image, signature and all, are no report.
execute_process(COMMAND head -c 200 "${WORK}/little.lxo" OUTPUT_FILE "${WORK}/cut.lxo")
execute_process(COMMAND "${CLI}" syntax "${WORK}/cut.lxo" OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 1)
  message(FATAL_ERROR "a cut image: exit ${rc}, expected 1\n${out}${err}")
endif()
string(FIND "${err}" "not a usable compiled report" at)
if(at EQUAL -1)
  message(FATAL_ERROR "a cut image: message lacks the reason: ${err}")
endif()
# A write that fails (here the file size limit stands for a full disk) keeps
# the good file that was there: the image goes to a new file that replaces
# it only once complete.
file(READ "${WORK}/little.lxo" before HEX)
execute_process(COMMAND sh -c "trap '' XFSZ; ulimit -f 0; exec \"$0\" image \"$1\" \"$2\""
                        "${CLI}" "${REPORT}" "${WORK}/little.lxo"
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 1)
  message(FATAL_ERROR "image onto a full disk: exit ${rc}, expected 1\n${out}${err}")
endif()
file(READ "${WORK}/little.lxo" after HEX)
if(NOT before STREQUAL after)
  message(FATAL_ERROR "image onto a full disk changed the file that was there")
endif()
file(GLOB left "${WORK}/.little.lxo.*")
if(left)
  message(FATAL_ERROR "a failed image left '${left}'")
endif()
