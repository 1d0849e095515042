# Build helpers shared by every module, test, fuzzer and benchmark.

set(PLAYER_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
    -Wno-unused-parameter)
if(PLAYER_WERROR)
  list(APPEND PLAYER_WARNINGS -Werror)
endif()

if(PLAYER_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(PLAYER_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "PLAYER_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# player_module(<Name> SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# A static library for one module; headers are included as "Module/File.h".
function(player_module name)
  cmake_parse_arguments(M "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${M_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${M_DEPS} PRIVATE ${M_PRIVATE_DEPS})
  target_compile_options(${name} PRIVATE ${PLAYER_WARNINGS})
endfunction()

# player_test(<Label> <name> SOURCES ... [DEPS ...] [SHARDS n] [COST c])
# A GoogleTest binary. CTest runs its cases in `n` processes (default 4) through GoogleTest's
# own sharding: one CTest test per shard, carrying the module's label, so a binary's cases
# share a process and its start-up (the sanitizer runtime, the GL driver, the window).
# Each shard writes its cases' results to ${PLAYER_TEST_RESULTS}/<name>-<shard>.xml.
# COST (seconds a shard takes, roughly) lets CTest start the longest shards first.
# The timeout only catches a hang.
set(PLAYER_TEST_RESULTS ${CMAKE_BINARY_DIR}/test-results)
function(player_test label name)
  cmake_parse_arguments(T "" "SHARDS;COST" "SOURCES;DEPS" ${ARGN})
  if(NOT T_SHARDS)
    set(T_SHARDS 4)
  endif()
  if(NOT T_COST)
    set(T_COST 0)
  endif()
  find_package(GTest REQUIRED)
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_options(${name} PRIVATE ${PLAYER_WARNINGS})
  target_precompile_headers(${name} PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
  math(EXPR last "${T_SHARDS} - 1")
  foreach(shard RANGE ${last})
    add_test(NAME ${name}/${shard} COMMAND ${name} --gtest_output=xml:${PLAYER_TEST_RESULTS}/${name}-${shard}.xml
             WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${name}/${shard} PROPERTIES LABELS ${label} TIMEOUT 2400 COST ${T_COST}
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${T_SHARDS};GTEST_SHARD_INDEX=${shard}")
  endforeach()
endfunction()

# player_fuzzer(<name> SOURCES ... DEPS ...)
function(player_fuzzer name)
  cmake_parse_arguments(F "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz/Core) # FuzzBudget.h, FuzzSeeds.h
  target_compile_options(${name} PRIVATE ${PLAYER_WARNINGS})
endfunction()

# player_benchmark(<name> SOURCES ... DEPS ...)
# COUNT_ALLOCATIONS links the replaced operator new of benchmarks/common/AllocationCounter.
function(player_benchmark name)
  cmake_parse_arguments(B "COUNT_ALLOCATIONS" "" "SOURCES;DEPS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${B_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/benchmarks/common)
  if(B_COUNT_ALLOCATIONS)
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/benchmarks/common/AllocationCounter.cpp)
  endif()
  target_link_libraries(${name} PRIVATE ${B_DEPS} benchmark::benchmark benchmark::benchmark_main)
  target_compile_options(${name} PRIVATE ${PLAYER_WARNINGS})
endfunction()
