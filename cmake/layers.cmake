# The layer rule: which folder's code may include which folder's headers.
#
# DM_LAYERS lists the layers from the bottom up. Code in a folder may include
# its own headers and those of folders listed before it, never those of a folder
# listed after it. DM_LAYER_BANS adds what the order alone would allow but the
# design forbids ("folder: folders it never includes"). tests/ and bench/ may
# include anything. A file belongs to the longest layer that prefixes its path.
#
# dm_check_layers(root [folder...]) stops with every include that breaks the
# rule, every source file in no layer, and every given top-level folder that
# holds code but is not in DM_LAYER_FOLDERS; the top CMakeLists.txt runs it at
# configure time with the folders it builds, and CTest runs it as a test, so an
# include or a folder added later fails the build too.
if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()

set(DM_LAYERS
  runtime_api common
  platform/clock platform/gfx platform/res platform/version platform/settings platform/ui platform/sound
  platform
  dealdesk/res dealdesk/game dealdesk/controls dealdesk/window dealdesk/plug
  pitboss topboard
  net tools host terminal analyze)

set(dm_dealdesk "dealdesk/res dealdesk/game dealdesk/controls dealdesk/window dealdesk/plug")
set(dm_ui_side "platform/gfx platform/ui platform/sound platform")
set(DM_LAYER_BANS
  # The game rules know nothing of windows, pictures, sound or settings.
  "dealdesk/game: platform/clock platform/gfx platform/res platform/version platform/settings platform/ui platform/sound platform dealdesk/res dealdesk/controls dealdesk/window"
  # Sound runs on the clock, not on the window system.
  "platform/sound: platform/gfx platform/ui"
  # The controls know nothing of the game.
  "dealdesk/controls: dealdesk/game"
  # Host-side plug-ins never see the UI, and know the other modules only through common/.
  "pitboss: ${dm_ui_side} platform/settings ${dm_dealdesk}"
  "topboard: ${dm_ui_side} platform/settings ${dm_dealdesk} pitboss"
  # The protocol knows nothing of plug-ins or windows.
  "net: ${dm_ui_side} ${dm_dealdesk} pitboss topboard"
  # The host program never links the UI and loads its plug-ins as files.
  "host: ${dm_ui_side} ${dm_dealdesk} pitboss topboard tools"
  # The terminal loads dealdesk.dll as a file.
  "terminal: ${dm_dealdesk} pitboss topboard"
  # The analysis tool stands on the game rules alone.
  "analyze: ${dm_ui_side} platform/clock platform/res platform/version platform/settings dealdesk/res dealdesk/controls dealdesk/window dealdesk/plug pitboss topboard net tools host terminal")

set(DM_LAYER_FOLDERS runtime_api common platform dealdesk pitboss topboard net tools host terminal analyze)

# The layer of a path relative to the root, or "" when no layer prefixes it.
function(dm_layer_of path out)
  set(best "")
  foreach(layer IN LISTS DM_LAYERS)
    string(LENGTH "${layer}" n)
    string(LENGTH "${best}" b)
    if(n GREATER b)
      math(EXPR n1 "${n} + 1")
      string(SUBSTRING "${path}/" 0 ${n1} headSlash)
      if(headSlash STREQUAL "${layer}/")
        set(best "${layer}")
      endif()
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

function(dm_check_layers root)
  set(index 0)
  foreach(layer IN LISTS DM_LAYERS)
    set(rank_${layer} ${index})
    math(EXPR index "${index} + 1")
  endforeach()
  foreach(ban IN LISTS DM_LAYER_BANS)
    string(REGEX MATCH "^([^:]+): (.*)$" _ "${ban}")
    set(from "${CMAKE_MATCH_1}")
    separate_arguments(banned UNIX_COMMAND "${CMAKE_MATCH_2}")
    set(banned_${from} ${banned})
  endforeach()

  set(problems)
  foreach(folder IN LISTS ARGN)
    file(GLOB_RECURSE code ${root}/${folder}/*.h ${root}/${folder}/*.cpp)
    if(code AND NOT folder IN_LIST DM_LAYER_FOLDERS)
      list(APPEND problems "${folder}/ holds code but has no place in the order: add it to DM_LAYERS and DM_LAYER_FOLDERS")
    endif()
  endforeach()

  set(files)
  foreach(folder IN LISTS DM_LAYER_FOLDERS)
    file(GLOB_RECURSE found RELATIVE ${root} ${root}/${folder}/*.h ${root}/${folder}/*.cpp ${root}/${folder}/*.h.in)
    list(APPEND files ${found})
  endforeach()

  foreach(file IN LISTS files)
    get_filename_component(dir "${file}" DIRECTORY)
    dm_layer_of("${dir}" from)
    if(from STREQUAL "")
      list(APPEND problems "${file} belongs to no layer: add its folder to DM_LAYERS")
      continue()
    endif()
    file(STRINGS ${root}/${file} includes REGEX "^#include \"[^\"]+\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#include \"([^\"]+)\".*$" "\\1" header "${line}")
      get_filename_component(headerDir "${header}" DIRECTORY)
      dm_layer_of("${headerDir}" to)
      if(to STREQUAL "" OR to STREQUAL from)
        continue()
      endif()
      if(rank_${to} GREATER rank_${from})
        list(APPEND problems "${file} includes ${header}: ${from} may not reach up to ${to}")
      elseif("${to}" IN_LIST banned_${from})
        list(APPEND problems "${file} includes ${header}: ${from} never uses ${to}")
      endif()
    endforeach()
  endforeach()
  if(problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "layer rule (cmake/layers.cmake) broken:\n  ${text}")
  endif()
endfunction()

# As a script: cmake -DDM_ROOT=<source root> [-DDM_FOLDERS="folder ..."] -P cmake/layers.cmake
if(CMAKE_SCRIPT_MODE_FILE AND DM_ROOT)
  separate_arguments(folders UNIX_COMMAND "${DM_FOLDERS}")
  dm_check_layers(${DM_ROOT} ${folders})
  message(STATUS "layer rule kept")
endif()
