# The game: one folder per subsystem, one library. Components register themselves with static
# objects, so the library is linked whole into every program that loads content.
file(GLOB_RECURSE sf_game_sources CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_LIST_DIR}/player/*.cpp ${CMAKE_CURRENT_LIST_DIR}/flow/*.cpp
  ${CMAKE_CURRENT_LIST_DIR}/collectables/*.cpp ${CMAKE_CURRENT_LIST_DIR}/ui/*.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scenery/*.cpp ${CMAKE_CURRENT_LIST_DIR}/audio/*.cpp
  ${CMAKE_CURRENT_LIST_DIR}/analytics/*.cpp ${CMAKE_CURRENT_LIST_DIR}/devtools/*.cpp
  ${CMAKE_CURRENT_LIST_DIR}/prototypes/*.cpp)
add_library(sf_game STATIC ${sf_game_sources})
target_include_directories(sf_game PUBLIC ${SF_SRC_DIR})
target_link_libraries(sf_game PUBLIC sf_platform)
# Linked whole, with the runtime's scene components: every registered type is kept even when no
# code names it.
add_library(sf_game_whole INTERFACE)
target_link_libraries(sf_game_whole INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,sf_game,sf_scene>" sf_platform)
