#pragma once
// LevelReload: in developer mode (the game's --dev flag) a key, F5 unless content says otherwise,
// opens the level scene again with its files read anew from disk, on the level it showed: a
// designer saves a map in Tiled and plays it without restarting the game. A map that no longer
// reads leaves the level as it was, with the map's fault in the log and on the screen.
#include "platform/core/component.hpp"
#include "platform/core/input.hpp"

namespace sf {

class LevelReload : public Component {
public:
    Key key = Key::F5;

    void Update() override;
};

}  // namespace sf
