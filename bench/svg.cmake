add_executable(bench_svg ${CMAKE_CURRENT_LIST_DIR}/bench_svg.cpp)
target_link_libraries(bench_svg PRIVATE sf_render benchmark::benchmark PkgConfig::SDL2)
target_compile_definitions(bench_svg PRIVATE SF_CONTENT_DIR="${PROJECT_SOURCE_DIR}/content")
