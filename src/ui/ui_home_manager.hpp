#pragma once
// UiHomeManager: the home panel that shows the level number before play; its tap target
// starts play through OnTapToPlay.
#include "platform/core/component.hpp"
#include "platform/core/event.hpp"
#include "platform/core/game_object.hpp"

namespace sf {

class UiHomeManager : public Component {
public:
    Ref<GameObject> homePanel;
    Event<> OnTapToPlay;

    void TapToPlay();
};

}  // namespace sf
