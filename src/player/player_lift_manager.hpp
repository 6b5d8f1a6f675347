#pragma once
// PlayerLiftManager: the player's second push. It remembers the foot that last landed; when the
// lift bar is used it stops a falling body and, one physics step later, kicks it from that foot
// toward the other one. It also keeps the lift charge, as the boost charge does.
#include "platform/core/component.hpp"
#include "platform/core/event.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"
#include "platform/core/routine.hpp"
#include "player/foot.hpp"
#include "player/value_assets.hpp"

namespace sf {

class PlayerBounceManager;
class PlayerManager;
class UiLiftManager;
class Rigidbody;

class PlayerLiftManager : public Component {
public:
    Event<> OnLiftFilled;
    Event<> OnLiftUsed;

    Ref<Lift> lift;
    float liftMaxValue = 0;
    float liftSpeed = 0;
    float liftPower = 0;
    Ref<PlayerBounceManager> playerBounceManager;
    Ref<PlayerManager> playerManager;
    Ref<UiLiftManager> uiLiftManager;
    Ref<Rigidbody> rigidBody;
    Ref<RightFoot> rightFoot;
    Ref<LeftFoot> leftFoot;

    void Start() override;
    // A lift asked for before any foot has landed has no direction and is ignored.
    void ActivateLift();

private:
    void Initialize();
    void SaveLastFoot(Foot* foot) { _lastFootHitGround = foot; }
    void SetLiftToMaxValue();
    Routine IncreaseLift();
    Routine Push(Vector3 dir);

    Ref<Foot> _lastFootHitGround;
};

}  // namespace sf
