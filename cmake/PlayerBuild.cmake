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

# player_test(<Label> <name> SOURCES ... [DEPS ...])
# A GoogleTest binary whose cases become CTest tests carrying the module's label.
function(player_test label name)
  cmake_parse_arguments(T "" "" "SOURCES;DEPS" ${ARGN})
  find_package(GTest REQUIRED)
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_options(${name} PRIVATE ${PLAYER_WARNINGS})
  include(GoogleTest)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES LABELS ${label} TIMEOUT 300)
endfunction()

# player_fuzzer(<name> SOURCES ... DEPS ...)
function(player_fuzzer name)
  cmake_parse_arguments(F "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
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
