#pragma once
// UiBoostManager: the boost bar. It fills over game time once the body is activated; a tap on
// the full bar arms the boost (green) until the next bounce, a second tap disarms it. A boost
// bounce empties it; a counted full turn fills it at once.
#include "platform/core/component.hpp"
#include "platform/core/event.hpp"
#include "platform/core/object.hpp"
#include "platform/core/routine.hpp"

namespace sf {

class Image;
class PlayerBounceManager;
class PlayerManager;

class UiBoostManager : public Component {
public:
    Event<> OnBoostActivated;
    Event<> OnBoostDeactivated;

    Ref<Image> flash;
    Ref<PlayerBounceManager> playerBounceManager;
    Ref<PlayerManager> playerManager;
    Ref<Image> boostFill;
    float boostSpeed = 0;  // fill per second of game time

    void SetUp() override;
    void ActivateBoost();

    bool boostFilled() const { return _boostFilled; }
    bool boostIsGreen() const { return _boostIsGreen; }

private:
    void OnPlayerActivated();
    void ResetBoostBarColor();
    void FillBar();
    Routine IncreaseBoost();

    bool _boostFilled = false;
    bool _boostIsGreen = false;
};

}  // namespace sf
