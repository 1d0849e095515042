# The `player` program run in a child process (PlayerProcess), and the shows whose frames
# run for many seconds (HeavyFrames): for tests/Player and for benchmarks/Player, which both
# include this file.
if(NOT TARGET PlayerProcess)
  add_library(PlayerProcess STATIC ${CMAKE_CURRENT_LIST_DIR}/PlayerProcess.cpp)
  target_include_directories(PlayerProcess PUBLIC ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(PlayerProcess PRIVATE PLAYER_BINARY="$<TARGET_FILE:player>")
  target_compile_options(PlayerProcess PRIVATE ${PLAYER_WARNINGS})
  add_dependencies(PlayerProcess player)
endif()
if(TARGET ShowWriter AND NOT TARGET HeavyFrames)
  add_library(HeavyFrames STATIC ${CMAKE_CURRENT_LIST_DIR}/HeavyFrames.cpp)
  target_link_libraries(HeavyFrames PUBLIC PlayerProcess ShowWriter EFX)
  target_compile_options(HeavyFrames PRIVATE ${PLAYER_WARNINGS})
endif()
