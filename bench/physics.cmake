add_executable(bench_physics ${CMAKE_CURRENT_LIST_DIR}/bench_physics.cpp)
target_link_libraries(bench_physics PRIVATE sf_game_whole benchmark::benchmark)
target_compile_definitions(bench_physics PRIVATE SF_CONTENT_DIR="${PROJECT_SOURCE_DIR}/content")
