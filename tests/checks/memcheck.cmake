# The program under valgrind memcheck, with no invalid access and no byte
# of its own objects lost, and its status and standard error as promised:
#
#   cmake -DVALGRIND=... -DPROGRAM=... -DSUPPRESSIONS=... -DWORK=DIR
#         -DFOLDER=SUBFOLDER/ -DSTATUS=N -P memcheck.cmake
#
# The program writes DIR/SUBFOLDER/wheel.png: a FOLDER that is not there
# makes the write fail.  valgrind runs here, not through ctest -T memcheck,
# whose verdict cannot tell a failed write's status 1 from a finding.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(out "${WORK}/${FOLDER}wheel.png")
set(ENV{G_SLICE} always-malloc)
# valgrind reads its log's name as a pattern, in which "%%" is a "%".
set(log "${WORK}/valgrind.log")
string(REPLACE "%" "%%" log_pattern "${log}")
execute_process(COMMAND "${VALGRIND}" --quiet --error-exitcode=99 --leak-check=full
    --errors-for-leak-kinds=definite,indirect --show-leak-kinds=definite,indirect
    "--suppressions=${SUPPRESSIONS}" "--log-file=${log_pattern}" "${PROGRAM}" "${out}"
  RESULT_VARIABLE status ERROR_VARIABLE err OUTPUT_VARIABLE said)
set(wanted "")
if(NOT STATUS EQUAL 0)
  set(wanted "Could not save png to '${out}'\n")
endif()
if(NOT status STREQUAL STATUS OR NOT err STREQUAL wanted OR NOT said STREQUAL "")
  # valgrind says on standard error what stopped it before it wrote a log.
  set(found "no log at ${log}")
  if(EXISTS "${log}")
    file(READ "${log}" found)
  endif()
  message(FATAL_ERROR "spokelet ${out} under valgrind exited ${status} (expected ${STATUS}), "
    "wrote '${said}' and '${err}' (expected '${wanted}'); valgrind:\n${found}")
endif()
message(STATUS "spokelet ${out}: clean under valgrind, exit ${status}")
