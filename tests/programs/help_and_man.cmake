# Compares the long options (--name) that PROGRAM --help lists with those its man page
# names in its macro lines (.B, .BR, .TP ...: "\-\-name" in roff), as cmake
# -DPROGRAM=... -DNAME=... -DMAN_PAGE=... -P help_and_man.cmake. Fails naming each option
# found in one but not the other.
execute_process(COMMAND ${PROGRAM} --help RESULT_VARIABLE status OUTPUT_VARIABLE help TIMEOUT 20)
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "${NAME} --help: status ${status}")
endif()
string(REGEX MATCHALL "--[a-z0-9][a-z0-9-]*" help_options "${help}")

file(STRINGS ${MAN_PAGE} macro_lines REGEX "^\\.")
set(man_options "")
foreach(line IN LISTS macro_lines)
  string(REGEX MATCHALL "\\\\-\\\\-[a-z0-9]([a-z0-9]|\\\\-)*" found "${line}")
  string(REPLACE "\\-" "-" found "${found}")
  list(APPEND man_options ${found})
endforeach()

list(REMOVE_DUPLICATES help_options)
list(REMOVE_DUPLICATES man_options)
set(only_in_help ${help_options})
set(only_in_man ${man_options})
if(man_options)
  list(REMOVE_ITEM only_in_help ${man_options})
endif()
if(help_options)
  list(REMOVE_ITEM only_in_man ${help_options})
endif()
if(NOT help_options OR NOT man_options OR only_in_help OR only_in_man)
  list(JOIN only_in_help " " only_in_help)
  list(JOIN only_in_man " " only_in_man)
  message(FATAL_ERROR "${NAME}: options of --help missing from ${MAN_PAGE}: ${only_in_help}\n"
                      "options of the man page missing from --help: ${only_in_man}")
endif()
