# The tree's own checks beside the suite (SPOKELET_CHECKS), each labelled
# with the stage of scripts/check that runs it (scripts/check --list says
# what each stage checks): the linters, the shell tests, and the stages
# that build the tree again, its other builds and its package, each a test
# that runs alone, as it takes every processor that it is given.  A tool
# that is not found leaves its test out, saying so.  Each runs in the
# tree's top folder, whose path reaches bash as an argument, whole.
function(spokelet_tree_test name label script)
  add_test(NAME "${name}" COMMAND bash -c "cd \"$1\" && ${script}" bash "${PROJECT_SOURCE_DIR}")
  # The shell tests build copies of the tree: four runs' room.
  math(EXPR timeout "4 * ${_spokelet_test_timeout}")
  set_tests_properties("${name}" PROPERTIES LABELS ${label} TIMEOUT ${timeout})
endfunction()
foreach(tool clang-format shellcheck mandoc clang++ clang-tidy cppcheck hyperfine
    dpkg-buildpackage piuparts)
  string(REPLACE "+" "X" variable "SPOKELET_${tool}")
  string(MAKE_C_IDENTIFIER "${variable}" variable)
  string(TOUPPER "${variable}" variable)
  find_program(${variable} ${tool})
  if(NOT ${variable})
    message(STATUS "${tool} not found: its check is left out")
  endif()
endforeach()

if(SPOKELET_CLANG_FORMAT)
  spokelet_tree_test(ClangFormat.FindsNothingToChange format "\"${SPOKELET_CLANG_FORMAT}\" \
--dry-run --Werror src/*.cpp bench/*.cpp tests/*/*.cpp tests/*/*.h")
endif()
if(SPOKELET_SHELLCHECK)
  spokelet_tree_test(Shellcheck.FindsNothingInTheShell scripts "\"${SPOKELET_SHELLCHECK}\" -x \
scripts/* bench/run .ci/run tests/scripts/*-test tests/checks/piuparts debian/tests/suite \
debian/tests/installed")
endif()
foreach(test help build-tool install-needs check-release)
  string(REPLACE "-" ";" words "${test}")
  set(name "")
  foreach(word IN LISTS words)
    string(SUBSTRING "${word}" 0 1 first)
    string(TOUPPER "${first}" first)
    string(SUBSTRING "${word}" 1 -1 rest)
    string(APPEND name "${first}${rest}")
  endforeach()
  spokelet_tree_test("Scripts.${name}Test" scripts "tests/scripts/${test}-test")
endforeach()
if(SPOKELET_MANDOC)
  # Notes about this machine's manual database say nothing of the page.
  spokelet_tree_test(Mandoc.FindsNothingInTheManual manual "lint=\"$(\"${SPOKELET_MANDOC}\" -Tlint \
man/spokelet.1 2>&1 | grep -v 'mandoc\\.db lacks .* entry, run makewhatis')\"; \
[ -z \"$lint\" ] || { printf '%s\\n' \"$lint\"; exit 1; }")
endif()
spokelet_tree_test(Docs.ListsAreTheListsThemselves docs tests/scripts/docs-test)
spokelet_tree_test(Folders.FromAnyFolder folders tests/scripts/any-folder-test)
# The suite fails a run whose filter selects no test, as an installed
# group's .test file would run where a group is renamed.
add_test(NAME Suite.FailsWhereAFilterSelectsNothing COMMAND bash -c
  "status=0; said=\"$(\"$1\" --gtest_filter='NoSuchGroup.*' 2>&1)\" || status=$?; \
[ \"$status\" -eq 1 ] && [[ \"$said\" == *'no test matches the filter'* ]]"
  bash "$<TARGET_FILE:spokelet_tests>")
set_tests_properties(Suite.FailsWhereAFilterSelectsNothing PROPERTIES LABELS scripts)

function(spokelet_stage_test name label script)
  spokelet_tree_test("${name}" ${label} "${script}")
  math(EXPR timeout "12 * ${_spokelet_test_timeout}")
  set_tests_properties("${name}" PROPERTIES RUN_SERIAL TRUE TIMEOUT ${timeout})
endfunction()
set(_spokelet_cmake "\"${CMAKE_COMMAND}\"")
if(SPOKELET_CLANGXX)
  spokelet_stage_test(Clang.BuildsAndPassesTheSuite clang
    "${_spokelet_cmake} --workflow --preset clang")
endif()
if(SPOKELET_CLANG_TIDY AND SPOKELET_CPPCHECK)
  spokelet_stage_test(Tidy.FindsNothing tidy "${_spokelet_cmake} --workflow --preset tidy")
endif()
spokelet_stage_test(Sanitizers.FindNoFault sanitizers "${_spokelet_cmake} --workflow --preset asan")
if(SPOKELET_HYPERFINE)
  spokelet_stage_test(Benchmark.Runs benchmark "bench/run --quick")
endif()
if(SPOKELET_DPKG_BUILDPACKAGE)
  # Without the suite, which the tests stage ran, or the installed tests.
  spokelet_stage_test(Package.BuildsAndLintianFindsNothing package "DEB_BUILD_OPTIONS=\"nocheck\
\${DEB_BUILD_OPTIONS:+ $DEB_BUILD_OPTIONS}\" DEB_BUILD_PROFILES=\"noinsttest\
\${DEB_BUILD_PROFILES:+ $DEB_BUILD_PROFILES}\" scripts/package --strict")
  set_tests_properties(Package.BuildsAndLintianFindsNothing PROPERTIES
    FIXTURES_SETUP spokelet_package)
  if(SPOKELET_PIUPARTS)
    spokelet_stage_test(Piuparts.LeavesNothingBehind piuparts tests/checks/piuparts)
    set_tests_properties(Piuparts.LeavesNothingBehind PROPERTIES
      FIXTURES_REQUIRED spokelet_package)
  endif()
endif()
