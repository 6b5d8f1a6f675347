add_executable(bench_level ${CMAKE_CURRENT_LIST_DIR}/bench_level.cpp)
target_link_libraries(bench_level PRIVATE sf_game_whole benchmark::benchmark GTest::gtest)
target_include_directories(bench_level PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_compile_definitions(bench_level PRIVATE SF_CONTENT_DIR="${PROJECT_SOURCE_DIR}/content"
  SF_ROUTES_DIR="${PROJECT_SOURCE_DIR}/tests/flow/data/routes")
