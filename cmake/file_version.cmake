# dm_file_version(version out): the four numbers a version resource carries for
# a project version, as the resource compiler reads them. "1.50" is "1, 5, 0, 0":
# the two digits after the point are the minor and the release number, and a
# third component, when there is one, is the build number. The host's version
# check compares these numbers, never the text.
function(dm_file_version version out)
  if(NOT version MATCHES "^([0-9]+)\\.([0-9])([0-9])(\\.([0-9]+))?$")
    message(FATAL_ERROR "project version ${version}: write it as MAJOR.MR or MAJOR.MR.BUILD "
      "(one digit each for the minor and the release number, e.g. 1.50)")
  endif()
  set(build "${CMAKE_MATCH_5}")
  if(build STREQUAL "")
    set(build 0)
  endif()
  set(${out} "${CMAKE_MATCH_1}, ${CMAKE_MATCH_2}, ${CMAKE_MATCH_3}, ${build}" PARENT_SCOPE)
endfunction()

# As a script: cmake -DDM_VERSION=1.50 -P cmake/file_version.cmake prints the numbers.
if(CMAKE_SCRIPT_MODE_FILE AND DM_VERSION)
  dm_file_version(${DM_VERSION} numbers)
  message(STATUS "file version ${numbers}")
endif()
