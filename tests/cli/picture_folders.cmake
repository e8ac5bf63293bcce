# A picture file no folder of [Lorvantine] PictureFolders holds compiles as
# a missing one does, whether a file of that name exists elsewhere or not:
# check and render take the report and warn with the same words, naming the
# setting, and the page is drawn.
# Variables: CLI, WORK.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/allowed")
file(WRITE "${WORK}/lorvantine.ini" "[Lorvantine]\nPictureFolders=${WORK}/allowed\n")
set(ENV{LORVANTINE_INI} "${WORK}/lorvantine.ini")
set(said "")
foreach(picture "${CMAKE_CURRENT_LIST_FILE}" "${WORK}/no-such-picture.png")
  file(WRITE "${WORK}/report.lxs" "release 10;\nlorvantine(units=1 processing=0)\ndetail(height=60)\n"
       "table(column=(type=long name=id dbname=\"t.id\"))\n"
       "bitmap(band=detail filename=\"${picture}\" x=\"1\" y=\"1\" height=\"40\" width=\"40\" border=\"2\")\n"
       "data(1)\n")
  foreach(command check render)
    set(args)
    if(command STREQUAL "render")
      set(args --png "${WORK}/pages")
    endif()
    execute_process(COMMAND "${CLI}" ${command} "${WORK}/report.lxs" ${args} OUTPUT_VARIABLE out ERROR_VARIABLE err
                    RESULT_VARIABLE rc)
    string(REPLACE "${picture}" "PICTURE" err "${err}")
    if(NOT rc EQUAL 0 OR NOT err STREQUAL
       "lorvantine ${command}: warning: the picture 'PICTURE' is no file in a folder of [Lorvantine] PictureFolders: it shows its empty frame\n")
      message(FATAL_ERROR "${command} with the picture ${picture}: exit ${rc}\n${out}${err}")
    endif()
  endforeach()
  if(NOT EXISTS "${WORK}/pages/page-1.png")
    message(FATAL_ERROR "render drew no page")
  endif()
endforeach()
