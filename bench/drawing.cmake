add_executable(bench_drawing ${CMAKE_CURRENT_LIST_DIR}/bench_drawing.cpp)
target_link_libraries(bench_drawing PRIVATE sf_game_whole benchmark::benchmark)
