# Runs lupdate on copies of the .ts files and fails when any text has no finished translation:
# a new tr() or EVO_TRANSLATE_NOOP text that was never added, or an entry still unfinished.
# The sources and include paths are the build's own lupdate project (PROJECT, the .cmake file
# the update_translations target reads).
#   cmake -DLUPDATE=... -DPROJECT=... -DWORK=dir -DOPTIONS=... -DTS_FILES=... -P this
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(copies "")
foreach(ts ${TS_FILES})
  get_filename_component(name ${ts} NAME)
  file(COPY_FILE ${ts} ${WORK}/${name})
  list(APPEND copies ${WORK}/${name})
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -DIN_FILE=${PROJECT} -DOUT_FILE=${WORK}/project.json
                        -P ${GENERATOR} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the lupdate project could not be written")
endif()
execute_process(COMMAND ${LUPDATE} -project ${WORK}/project.json ${OPTIONS} -ts ${copies}
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "lupdate failed (${result}):\n${out}\n${err}")
endif()

set(problems "")
foreach(copy ${copies})
  get_filename_component(name ${copy} NAME)
  file(READ ${copy} text)
  # One <message> at a time: its source and whether its translation is finished. Characters
  # that CMake's lists treat specially are masked first.
  string(REPLACE ";" "@SEMICOLON@" text "${text}")
  string(REPLACE "[" "@LEFT@" text "${text}")
  string(REPLACE "]" "@RIGHT@" text "${text}")
  string(REPLACE "</message>" "</message>;" pieces "${text}")
  foreach(piece ${pieces})
    if(piece MATCHES "<source>([^<]*)</source>")
      set(source "${CMAKE_MATCH_1}")
      if(piece MATCHES "type=\"unfinished\"" OR piece MATCHES "<translation></translation>"
         OR piece MATCHES "<translation/>")
        list(APPEND problems "${name}: no translation of \"${source}\"")
      endif()
    endif()
  endforeach()
endforeach()
if(problems)
  list(LENGTH problems count)
  list(JOIN problems "\n  " listed)
  string(REPLACE "@SEMICOLON@" ";" listed "${listed}")
  string(REPLACE "@LEFT@" "[" listed "${listed}")
  string(REPLACE "@RIGHT@" "]" listed "${listed}")
  message(FATAL_ERROR "${count} texts without a translation (run scripts/update-translations "
                      "and fill them):\n  ${listed}")
endif()
message(STATUS "every text has its English and Japanese translation")
