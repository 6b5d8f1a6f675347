#pragma once
// PlayerBoostManager: fills the boost charge from 0 toward its maximum once the body is
// activated, fills it at once on every counted full turn, and restarts after a boost bounce.
#include "platform/core/component.hpp"
#include "platform/core/event.hpp"
#include "platform/core/object.hpp"
#include "platform/core/routine.hpp"
#include "player/value_assets.hpp"

namespace sf {

class PlayerBounceManager;
class PlayerManager;

class PlayerBoostManager : public Component {
public:
    Event<> OnBoostFilled;
    Ref<PlayerBounceManager> playerBounceManager;
    Ref<PlayerManager> playerManager;
    Ref<Boost> boost;
    float boostMaxValue = 0;
    float boostSpeed = 0;  // charge per second

    void Start() override;
    // The charge routine, for the caller to start on itself.
    Routine IncreaseBoost();

private:
    void Initialize();
    void SetBoostToMaxValue();
};

}  // namespace sf
