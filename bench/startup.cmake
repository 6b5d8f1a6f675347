add_executable(bare_sdl_start ${CMAKE_CURRENT_LIST_DIR}/bare_sdl_start.cpp)
target_link_libraries(bare_sdl_start PRIVATE PkgConfig::SDL2)
add_executable(bench_startup ${CMAKE_CURRENT_LIST_DIR}/bench_startup.cpp)
target_link_libraries(bench_startup PRIVATE benchmark::benchmark)
target_compile_definitions(bench_startup PRIVATE SF_CONTENT_DIR="${PROJECT_SOURCE_DIR}/content"
  SF_APP_PATH="$<TARGET_FILE:springfoot>" SF_BARE_SDL_PATH="$<TARGET_FILE:bare_sdl_start>")
add_dependencies(bench_startup springfoot bare_sdl_start)
