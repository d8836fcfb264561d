# Test code: the checked tree's tests keep the address checks and UBSan's arithmetic, bounds and
# value checks but not its pointer checks (null, alignment, dynamic type), which are most of what
# a test file costs to compile there (GoogleTest's macros take a member access per line), nor the
# poisoning of each local's slot as its scope ends (a sixth of a test file's compile time, a
# twenty-fifth of a library's). The system's own code keeps them all; a null dereference in a test
# still stops it.
function(qv_test_code target)
  target_compile_options(${target} PRIVATE
    "$<$<CONFIG:Checked>:-fno-sanitize=vptr,null,alignment;-fno-sanitize-address-use-after-scope>")
endfunction()

# One library per folder: every .cpp below the folder except tests/, bench/ and tools/ (programs).
# Tests: tests/*.cpp of the folder make one GoogleTest program, registered with CTest.
function(qv_library name)
  cmake_parse_arguments(QV "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  # Matched below the folder only: the tool dialogs' own folder is named tools/ too.
  list(FILTER srcs EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/(.*/)?(tests|bench|tools)/")
  # A subfolder with a CMakeLists.txt of its own is a library of its own.
  file(GLOB_RECURSE own_lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(own ${own_lists})
    get_filename_component(own_dir ${own} DIRECTORY)
    list(FILTER srcs EXCLUDE REGEX "^${own_dir}/")
  endforeach()
  if(NOT srcs)
    # A folder whose code has not come yet: headers only.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${QV_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${QV_DEPS} PRIVATE ${QV_PRIVATE_DEPS})
  if(NOT name MATCHES "^(platform|companions)$")
    qv_use_pch(${name} qv_pch)
  elseif(name STREQUAL "companions")
    # The stand-ins bring system headers whose names (INT32, their macros) meet the layer's own
    # in a shared unit.
    set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  endif()
  # Every library, for the program that links them all whole (whole_link_test).
  set_property(GLOBAL APPEND PROPERTY QV_LIBRARIES ${name})
endfunction()

function(qv_tests name)
  cmake_parse_arguments(QV "" "SHARDS;COST" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name}_tests ${srcs})
  target_link_libraries(${name}_tests PRIVATE ${name} ${QV_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  qv_test_code(${name}_tests)
  qv_use_pch(${name}_tests qv_pch_tests)
  # One process per program, or a few shards by GoogleTest's own sharding for the programs that run
  # long (SHARDS): under the sanitizers a process start and leak check cost a second or more, too
  # much to pay once per test, and more shards than a program's length asks for only add starts.
  set(shards 1)
  if(QV_SHARDS)
    set(shards ${QV_SHARDS})
  endif()
  math(EXPR last "${shards} - 1")
  foreach(i RANGE ${last})
    add_test(NAME ${name}_tests.${i} COMMAND ${name}_tests)
    set_tests_properties(${name}_tests.${i} PROPERTIES ENVIRONMENT
      "TZ=Asia/Shanghai;ASAN_OPTIONS=detect_leaks=1;GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${i}")
    # A program as long as the longest terminal suites starts among them, not last on one core.
    if(QV_COST)
      set_tests_properties(${name}_tests.${i} PROPERTIES COST ${QV_COST})
    endif()
  endforeach()
endfunction()

# Precompiled headers (QV_PCH): the standard library and the layer's umbrella (mfc/Afx.h, which
# most translation units include) compiled once by qv_pch and reused by every library of the
# system; the test programs reuse a second one that adds GoogleTest (qv_pch_tests), which is more
# than half of what a test file parses. The layer itself and the companion stand-ins, whose
# sources include system headers of their own first, compile without.
set(QV_PCH_HEADERS
  <algorithm> <array> <atomic> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring> <map> <memory>
  <string> <string_view> <utility> <vector>
  "${PROJECT_SOURCE_DIR}/platform/mfc/Afx.h")
# For ccache: g++ names the header in its preprocessed output; clang leaves the build time out of it.
# A header that a unit's flags cannot use is reported instead of silently parsed again.
set(QV_PCH_OPTIONS -Winvalid-pch $<$<CXX_COMPILER_ID:GNU>:-fpch-preprocess>
                   "$<$<CXX_COMPILER_ID:Clang>:SHELL:-Xclang -fno-pch-timestamp>")
function(qv_pch)
  if(NOT QV_PCH)
    return()
  endif()
  add_library(qv_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/Pch.cpp)
  target_link_libraries(qv_pch PRIVATE platform)
  target_compile_options(qv_pch PRIVATE ${QV_PCH_OPTIONS})
  target_precompile_headers(qv_pch PRIVATE ${QV_PCH_HEADERS})
  # GoogleTest's own definitions must match those of the test programs that reuse it.
  add_library(qv_pch_tests STATIC ${PROJECT_SOURCE_DIR}/cmake/Pch.cpp)
  target_link_libraries(qv_pch_tests PRIVATE platform GTest::gtest)
  target_compile_options(qv_pch_tests PRIVATE ${QV_PCH_OPTIONS})
  qv_test_code(qv_pch_tests)
  target_precompile_headers(qv_pch_tests PRIVATE ${QV_PCH_HEADERS} <gtest/gtest.h>)
  # The headers are made here, never taken from ccache: one made in another checkout names that
  # checkout's files, and this one's units would then include the same headers a second time.
  set_target_properties(qv_pch qv_pch_tests PROPERTIES CXX_COMPILER_LAUNCHER "" C_COMPILER_LAUNCHER "")
endfunction()
# The target compiles with the precompiled header of `pch` (qv_pch or qv_pch_tests).
function(qv_use_pch target pch)
  if(QV_PCH AND TARGET ${pch})
    target_compile_options(${target} PRIVATE ${QV_PCH_OPTIONS})
    target_precompile_headers(${target} REUSE_FROM ${pch})
  endif()
endfunction()
