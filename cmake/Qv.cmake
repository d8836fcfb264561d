# One library per folder: every .cpp below the folder except tests/, bench/ and tools/ (programs).
# Tests: tests/*.cpp of the folder make one GoogleTest program, registered with CTest.
function(qv_library name)
  cmake_parse_arguments(QV "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  list(FILTER srcs EXCLUDE REGEX "/(tests|bench|tools)/")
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
endfunction()

function(qv_tests name)
  cmake_parse_arguments(QV "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name}_tests ${srcs})
  target_link_libraries(${name}_tests PRIVATE ${name} ${QV_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  # A few shards per program, by GoogleTest's own sharding: under the sanitizers a process start
  # and leak check cost seconds, too much to pay once per test.
  set(shards 3)
  math(EXPR last "${shards} - 1")
  foreach(i RANGE ${last})
    add_test(NAME ${name}_tests.${i} COMMAND ${name}_tests)
    set_tests_properties(${name}_tests.${i} PROPERTIES ENVIRONMENT
      "TZ=Asia/Shanghai;ASAN_OPTIONS=detect_leaks=1;GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${i}")
  endforeach()
endfunction()
