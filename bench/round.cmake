add_executable(bench_round ${CMAKE_CURRENT_LIST_DIR}/bench_round.cpp)
target_link_libraries(bench_round PRIVATE sf_game_whole benchmark::benchmark GTest::gtest)
target_include_directories(bench_round PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_compile_definitions(bench_round PRIVATE SF_CONTENT_DIR="${PROJECT_SOURCE_DIR}/content"
  SF_ROUTES_DIR="${PROJECT_SOURCE_DIR}/tests/flow/data/routes")
