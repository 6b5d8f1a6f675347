add_executable(bench_ghost ${CMAKE_CURRENT_LIST_DIR}/bench_ghost.cpp)
target_link_libraries(bench_ghost PRIVATE sf_game_whole benchmark::benchmark GTest::gtest)
target_include_directories(bench_ghost PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_compile_definitions(bench_ghost PRIVATE SF_CONTENT_DIR="${PROJECT_SOURCE_DIR}/content"
  SF_ROUTES_DIR="${PROJECT_SOURCE_DIR}/tests/flow/data/routes")
