# The checks preset's tests beside the suite (SPOKELET_CHECKS), each
# labelled with its stage:
#   fonts       the picture tests and the report's again with each face of
#               tests/checks/faces.tsv as the only font behind Sans;
#               where the tree keeps references for that face, its
#               reference must judge it
#   renderings  those and the tests of pictures that cannot be judged,
#               with DejaVu Sans under each rendering of
#               tests/checks/renderings.tsv, with a person's own
#               settings, and in two locales
#   memcheck    the program under valgrind, on a good run and a failed
#               write (memcheck.cmake), where there is valgrind
#   rebaseline  the picture tests under each face whose references the
#               tree keeps, writing its reference anew into the build
#               (scripts/rebaseline copies it into the tree)
# A test that writes a face's fontconfig file (scripts/fontconf) comes
# before the tests that draw with it.
set(_spokelet_fonts "${CMAKE_CURRENT_BINARY_DIR}/output/fonts")

# spokelet_again(SUFFIX LABEL FILTER [FONTCONF FAMILY [RENDERING]]
#                [ENVIRONMENT NAME=VALUE...])
function(spokelet_again suffix label filter)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "" "FONTCONF;ENVIRONMENT")
  set(fixtures spokelet_switches)
  set(environment ${arg_ENVIRONMENT})
  if(arg_FONTCONF)
    set(fontconf "${PROJECT_SOURCE_DIR}/scripts/fontconf")
    execute_process(COMMAND "${fontconf}" --name ${arg_FONTCONF} OUTPUT_VARIABLE name
      OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    # Written once, by a test named after the first tests that draw with it.
    get_property(fixture GLOBAL PROPERTY "SPOKELET_FONTCONF_${name}")
    if(NOT fixture)
      set(fixture "spokelet${suffix}")
      set_property(GLOBAL PROPERTY "SPOKELET_FONTCONF_${name}" "${fixture}")
      list(INSERT arg_FONTCONF 1 "${_spokelet_fonts}")
      add_test(NAME "Fontconfig${suffix}" COMMAND "${fontconf}" ${arg_FONTCONF})
      set_tests_properties("Fontconfig${suffix}" PROPERTIES FIXTURES_SETUP "${fixture}"
        LABELS ${label})
    endif()
    list(APPEND fixtures "${fixture}")
    list(APPEND environment "FONTCONFIG_FILE=${_spokelet_fonts}/${name}")
  endif()
  # gtest_discover_tests flattens a property's list into words, so the
  # lists are set once the tests are known, by a file that CTest reads
  # after the discovered tests' own.
  string(MAKE_C_IDENTIFIER "spokelet_again${suffix}" list)
  gtest_discover_tests(spokelet_tests TEST_FILTER "${filter}" TEST_SUFFIX "${suffix}"
    TEST_LIST ${list} DISCOVERY_TIMEOUT ${_spokelet_discovery_timeout}
    PROPERTIES TIMEOUT ${_spokelet_test_timeout} LABELS ${label})
  set(file "${CMAKE_CURRENT_BINARY_DIR}/${list}.cmake")
  file(WRITE "${file}" "if(${list})\n  set_tests_properties(\${${list}} PROPERTIES
    FIXTURES_REQUIRED [==[${fixtures}]==] ENVIRONMENT [==[${environment}]==])\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${file}")
endfunction()

set(_spokelet_picture "Picture.*:FailureReport.*")
file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/faces.tsv" _spokelet_faces REGEX "^[^#]")
foreach(line IN LISTS _spokelet_faces)
  string(REPLACE "\t" ";" fields "${line}")
  list(GET fields 0 family)
  list(GET fields 2 references)
  string(REPLACE " " "" suffix "${family}")
  set(required 0)
  if(references STREQUAL "kept")
    set(required 1)
  endif()
  spokelet_again("/${suffix}" fonts "${_spokelet_picture}" FONTCONF "${family}"
    ENVIRONMENT SPOKELET_REFERENCE_REQUIRED=${required})
  if(required)
    spokelet_again("/${suffix}/Rebaseline" rebaseline "Picture.*" FONTCONF "${family}"
      ENVIRONMENT SPOKELET_REBASELINE=1)
  endif()
endforeach()

set(_spokelet_picture "${_spokelet_picture}:UnjudgeablePicture.*")
file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/renderings.tsv" _spokelet_renderings
  REGEX "^[^#]")
foreach(line IN LISTS _spokelet_renderings)
  string(REGEX MATCH "^([^\t]*)\t([^\t]*)" fields "${line}")
  set(required 0)
  if(CMAKE_MATCH_2 STREQUAL "kept")
    set(required 1)
  endif()
  spokelet_again("/${CMAKE_MATCH_1}" renderings "${_spokelet_picture}"
    FONTCONF "DejaVu Sans" "${CMAKE_MATCH_1}" ENVIRONMENT SPOKELET_REFERENCE_REQUIRED=${required})
endforeach()
# A person's own settings, in ~/.config/fontconfig, under the system's own
# configuration named in FONTCONFIG_FILE, as a person may name it.
set(_spokelet_person "${CMAKE_CURRENT_BINARY_DIR}/output/person")
configure_file("${CMAKE_CURRENT_LIST_DIR}/persons-fonts.conf"
  "${_spokelet_person}/config/fontconfig/fonts.conf" COPYONLY)
spokelet_again("/PersonsOwnSettings" renderings "${_spokelet_picture}" ENVIRONMENT
  "FONTCONFIG_FILE=${SPOKELET_FONTCONFIG_CONFDIR}/fonts.conf" "HOME=${_spokelet_person}"
  "XDG_CONFIG_HOME=${_spokelet_person}/config" "XDG_CACHE_HOME=${_spokelet_person}/cache")
foreach(locale ja_JP.UTF-8 zh_CN.UTF-8)
  spokelet_again("/${locale}" renderings "${_spokelet_picture}" ENVIRONMENT
    "LANG=${locale}" "LC_ALL=")
endforeach()

find_program(SPOKELET_VALGRIND valgrind)
if(NOT SPOKELET_VALGRIND)
  message(STATUS "valgrind not found: the memcheck tests are left out")
else()
  foreach(run "DrawsTheWheel;0;" "ReportsAFailedWrite;1;missing/")
    list(GET run 0 name)
    list(GET run 1 status)
    list(GET run 2 folder)
    add_test(NAME "Memcheck.${name}" COMMAND "${CMAKE_COMMAND}"
      "-DVALGRIND=${SPOKELET_VALGRIND}" "-DPROGRAM=$<TARGET_FILE:spokelet>"
      "-DSUPPRESSIONS=${CMAKE_CURRENT_LIST_DIR}/valgrind.supp"
      "-DWORK=${CMAKE_CURRENT_BINARY_DIR}/output/memcheck-${name}" "-DFOLDER=${folder}"
      "-DSTATUS=${status}" -P "${CMAKE_CURRENT_LIST_DIR}/memcheck.cmake")
    set_tests_properties("Memcheck.${name}" PROPERTIES LABELS memcheck
      TIMEOUT ${_spokelet_test_timeout})
  endforeach()
endif()
