#pragma once
// UiLiftManager: the lift bar. It fills over game time once the body is activated; a tap on the
// full bar asks the lift for its push, which empties the bar. A counted full turn fills it.
#include "platform/core/component.hpp"
#include "platform/core/event.hpp"
#include "platform/core/object.hpp"
#include "platform/core/routine.hpp"

namespace sf {

class Image;
class PlayerBounceManager;
class PlayerLiftManager;
class PlayerManager;

class UiLiftManager : public Component {
public:
    Event<> OnLiftActivated;

    Ref<PlayerLiftManager> playerLiftManager;
    Ref<PlayerManager> playerManager;
    Ref<PlayerBounceManager> playerBounceManager;
    Ref<Image> flash;
    Ref<Image> liftFill;
    float liftSpeed = 0;  // fill per second of game time

    void SetUp() override;
    void ActivateLift();

    bool liftReady() const { return _boostFlag; }

private:
    void OnPlayerActivated();
    void OnLiftUsed();
    void FillLift();
    void OnBoostFilled();
    Routine IncreaseLift();

    bool _boostFlag = false;
    bool _liftAnswered = false;  // the lift pushed during the current tap
};

}  // namespace sf
