# Plays one scenario script through the headless driver. A script's first
# lines may carry driver options:
#   # args: --scene GamePlay --seed 3
# By default each script gets a fresh data directory of its own under WORK,
# named after its path under tests/scenarios, so scripts of the same name in
# two folders never share one. With DIR given, the script plays on that
# directory as the scripts before it left it (the campaign's chain).
string(REGEX REPLACE "\\.script$" "" name "${NAME}")
string(REPLACE "/" "_" name "${name}")
if(DIR)
  set(dir ${DIR})
  set(trace ${dir}/${name}.trace.jsonl)
else()
  set(dir ${WORK}/${name})
  set(trace ${dir}/trace.jsonl)
  file(REMOVE_RECURSE ${dir})
endif()
file(MAKE_DIRECTORY ${dir})
file(STRINGS ${SCRIPT} header LIMIT_COUNT 5 REGEX "^# args:")
set(args "")
if(header)
  string(REGEX REPLACE "^# args:[ ]*" "" args_line "${header}")
  separate_arguments(args UNIX_COMMAND "${args_line}")
endif()
execute_process(COMMAND ${UPDRAFT} --headless --data-dir ${dir} --script ${SCRIPT}
  --trace ${trace} ${args}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  file(STRINGS ${trace} failed REGEX "\"ok\":false")
  message(FATAL_ERROR "scenario ${name} exited ${rc}\n${failed}\ntrace: ${trace}")
endif()
