# Build conventions shared by every folder.

add_compile_options(-Wall -Wextra -Wpedantic)
if(DM_WERROR)
  add_compile_options(-Werror)
  # GCC 12's flow-based string warnings fire on libstdc++'s own inlined code at -O2
  # (false positives); they stay visible as warnings but do not stop the build.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-error=restrict -Wno-error=stringop-overflow
      -Wno-error=stringop-overread -Wno-error=array-bounds)
  endif()
endif()
if(DM_SANITIZE)
  # -O1 inlines enough for faults such as a mismatched allocator pair to show,
  # and keeps the stacks readable.
  add_compile_options(-O1 -g -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()

# Asio picks aligned_alloc or operator new for its handler memory depending on
# which standard header came first; translation units that disagree allocate
# with one and free with the other once the helpers are inlined. One value for
# every target that can include Asio ends that.
add_compile_definitions(ASIO_STANDALONE ASIO_NO_DEPRECATED ASIO_DISABLE_STD_ALIGNED_ALLOC)

if(DM_FUZZ)
  # Every library is instrumented for coverage; only the fuzz programs link the engine.
  add_compile_options(-O1 -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()

# Adds every existing subfolder of the current folder that has a CMakeLists.txt.
function(dm_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# A plug-in module: a shared object carrying its protocol name (e.g. dealdesk.dll)
# on every platform, exporting only what its sources mark as visible.
function(dm_add_module target file_name)
  add_library(${target} MODULE ${ARGN})
  set_target_properties(${target} PROPERTIES
    PREFIX "" OUTPUT_NAME ${file_name} SUFFIX ""
    CXX_VISIBILITY_PRESET hidden C_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/modules)
  target_link_options(${target} PRIVATE -Wl,--no-undefined-version)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()

# Exports exactly the entry points of `table` (a table in runtime_api/plugin_exports.h):
# the preprocessor writes the module's linker export map from it.
function(dm_module_exports target table)
  set(map ${CMAKE_CURRENT_BINARY_DIR}/${target}_exports.map)
  set(in ${CMAKE_SOURCE_DIR}/runtime_api/export_map.in)
  add_custom_command(OUTPUT ${map}
    COMMAND ${CMAKE_C_COMPILER} -E -P -x c -I${CMAKE_SOURCE_DIR} -DDM_EXPORT_TABLE=${table} ${in} -o ${map}
    DEPENDS ${in} ${CMAKE_SOURCE_DIR}/runtime_api/plugin_exports.h
    COMMENT "Export map of ${target} from ${table}" VERBATIM)
  target_sources(${target} PRIVATE ${map})
  target_link_options(${target} PRIVATE -Wl,--version-script=${map})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${map})
endfunction()

# A GoogleTest program registered with CTest, one CTest case per test.
#   dm_add_test(name SOURCES a.cpp b.cpp LIBS lib1 lib2 [LABELS xvfb] [TIMEOUT s])
find_package(GTest REQUIRED)
include(GoogleTest)
function(dm_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  # Tests on the one virtual display take turns: centred windows of two tests at
  # once would cover each other in the screenshots read back from the X server.
  set(lock)
  if("xvfb" IN_LIST T_LABELS)
    set(lock RESOURCE_LOCK xvfb_display)
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS "${T_LABELS}" ${lock}
    DISCOVERY_TIMEOUT 60)
endfunction()
