#pragma once
// TestLevelExit: the way out of a test level. A button bound to Load opens the scene at
// buildIndex (1 unless content sets it: the level scene, which shows the saved level).
#include "platform/core/component.hpp"

namespace sf {

class TestLevelExit : public Component {
public:
    int buildIndex = 1;
    void Load();
};

}  // namespace sf
