#pragma once
// UiManager: the play screen's panels (start, HUD, win, lose) and the HUD counters.
#include "devtools/behaviour_x.hpp"

namespace sf {

class UiManager : public BehaviourX {
public:
    void OnStartBtnClicked();
};

}  // namespace sf
