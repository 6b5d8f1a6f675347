#pragma once
// HapticsManager: short vibration pulses on a landing bounce, a boosted bounce, a lift and a
// win, while the stored vibration setting is on (SaveData, the value 1). A pulse goes through
// the platform's Haptics; with no device nothing happens.
#include "platform/core/component.hpp"
#include "platform/core/object.hpp"
#include "player/value_assets.hpp"

namespace sf {

class PlayerBounceManager;
class PlayerLiftManager;
class GameEvents;

class HapticsManager : public Component {
public:
    Ref<PlayerBounceManager> bounceManager;
    Ref<PlayerLiftManager> liftManager;
    Ref<GameEvents> gameEvents;
    Ref<JumpsCount> jumpsCount;  // a bounce is a rise of the count

    // Strength 0 to 1 and length in milliseconds of each pulse.
    float bounceStrength = 0.35f;
    int bounceMilliseconds = 25;
    float boostStrength = 0.8f;
    int boostMilliseconds = 60;
    float liftStrength = 0.6f;
    int liftMilliseconds = 45;
    float winStrength = 1.f;
    int winMilliseconds = 250;

    void Start() override;
    void FixedUpdate() override;

    // True while the stored vibration setting is on.
    static bool VibrationOn();

private:
    void PulseIfOn(float strength, int milliseconds);
    void BoostedBounce();

    float _bouncesSeen = 0;
};

}  // namespace sf
