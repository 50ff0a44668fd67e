# Plays one campaign replay on the campaign's shared data directory (kept
# from the replay before it). Driver options may come on a first line
#   # args: --seed 3
# The trace goes next to the store, one per level.
file(MAKE_DIRECTORY ${DIR})
file(STRINGS ${SCRIPT} header LIMIT_COUNT 5 REGEX "^# args:")
set(args "")
if(header)
  string(REGEX REPLACE "^# args:[ ]*" "" args_line "${header}")
  separate_arguments(args UNIX_COMMAND "${args_line}")
endif()
execute_process(COMMAND ${UPDRAFT} --headless --data-dir ${DIR} --script ${SCRIPT}
  --trace ${DIR}/${NAME}.trace.jsonl ${args}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  file(STRINGS ${DIR}/${NAME}.trace.jsonl failed REGEX "\"ok\":false")
  message(FATAL_ERROR "campaign ${NAME} exited ${rc}\n${failed}\ntrace: ${DIR}/${NAME}.trace.jsonl")
endif()
