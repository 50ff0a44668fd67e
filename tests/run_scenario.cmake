# Plays one scenario script through the headless driver in a fresh data
# directory. A script's first lines may carry driver options:
#   # args: --scene GamePlay --seed 3
# Each script gets its own data directory, named after its path under
# tests/scenarios, so scripts of the same name in two folders never share one.
string(REGEX REPLACE "\\.script$" "" name "${NAME}")
string(REPLACE "/" "_" name "${name}")
set(dir ${WORK}/${name})
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir})
file(STRINGS ${SCRIPT} header LIMIT_COUNT 5 REGEX "^# args:")
set(args "")
if(header)
  string(REGEX REPLACE "^# args:[ ]*" "" args_line "${header}")
  separate_arguments(args UNIX_COMMAND "${args_line}")
endif()
execute_process(COMMAND ${UPDRAFT} --headless --data-dir ${dir} --script ${SCRIPT}
  --trace ${dir}/trace.jsonl ${args}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  file(STRINGS ${dir}/trace.jsonl failed REGEX "\"ok\":false")
  message(FATAL_ERROR "scenario ${name} exited ${rc}\n${failed}\ntrace: ${dir}/trace.jsonl")
endif()
