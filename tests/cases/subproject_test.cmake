# spokelet inside another project's tree, as add_subdirectory() puts it:
#
#   cmake -DSOURCE=DIR -DWORK=DIR -DGENERATOR=NAME -P subproject_test.cmake
#
# A parent that asks pkg-config for a module under a name that spokelet
# might have used gets its own module, with everything it links, as it
# would without spokelet; its cache holds nothing new but spokelet's own
# names and GNUInstallDirs' folders; and with SPOKELET_INSTALL off its
# install holds its own files alone.
cmake_minimum_required(VERSION 3.25)
foreach(variable SOURCE WORK GENERATOR)
  if(NOT ${variable})
    message(FATAL_ERROR "subproject_test.cmake needs -D${variable}=...")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/parent")
file(WRITE "${WORK}/parent/CMakeLists.txt" [=[
cmake_minimum_required(VERSION 3.25)
project(parent LANGUAGES CXX)
if(WITH_SPOKELET)
  add_subdirectory("${SPOKELET_SOURCE}" spokelet)
endif()
find_package(PkgConfig REQUIRED)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo-ft)
get_target_property(links PkgConfig::CAIRO INTERFACE_LINK_LIBRARIES)
file(WRITE "${CMAKE_BINARY_DIR}/links.txt" "${links}")
file(WRITE "${CMAKE_BINARY_DIR}/parent.txt" "the parent's own file\n")
install(FILES "${CMAKE_BINARY_DIR}/parent.txt" DESTINATION share/parent)
]=])

# Configures the parent in BUILD, with or without spokelet.
function(configure build with)
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -S "${WORK}/parent" -B "${build}" -G "${GENERATOR}"
      -DWITH_SPOKELET=${with}
      "-DSPOKELET_SOURCE=${SOURCE}" -DSPOKELET_INSTALL=OFF
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "configuring the parent (spokelet ${with}) failed:\n${out}${err}")
  endif()
endfunction()

# The names in BUILD's cache, but spokelet's own and GNUInstallDirs'.
function(cache_names build variable)
  file(STRINGS "${build}/CMakeCache.txt" lines REGEX "^[^#/].*=")
  set(names "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "[:=].*" "" name "${line}")
    if(NOT name MATCHES "(^|_)(spokelet|SPOKELET)" AND NOT name MATCHES "INSTALL")
      list(APPEND names "${name}")
    endif()
  endforeach()
  list(SORT names)
  set(${variable} "${names}" PARENT_SCOPE)
endfunction()

configure("${WORK}/without" OFF)
configure("${WORK}/with" ON)

file(READ "${WORK}/without/links.txt" alone)
file(READ "${WORK}/with/links.txt" beside)
if(NOT beside STREQUAL alone)
  message(FATAL_ERROR "beside spokelet, the parent's PkgConfig::CAIRO links ${beside}; "
    "without spokelet, ${alone}")
endif()

cache_names("${WORK}/without" alone)
cache_names("${WORK}/with" beside)
foreach(name IN LISTS beside)
  if(NOT name IN_LIST alone)
    list(APPEND added "${name}")
  endif()
endforeach()
if(added)
  message(FATAL_ERROR "spokelet puts names of the parent's own into its cache: ${added}")
endif()

execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env "DESTDIR=${WORK}/stage"
    "${CMAKE_COMMAND}" --install "${WORK}/with" --prefix /usr
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the parent's install failed:\n${out}${err}")
endif()
file(GLOB_RECURSE installed RELATIVE "${WORK}/stage" "${WORK}/stage/*")
if(NOT installed STREQUAL "usr/share/parent/parent.txt")
  message(FATAL_ERROR "with SPOKELET_INSTALL off, the parent's install holds ${installed}")
endif()
message(STATUS "the parent's build is as it would be without spokelet")
