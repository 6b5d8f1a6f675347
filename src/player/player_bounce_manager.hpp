#pragma once
// PlayerBounceManager: gives the body its movement. A ground hit stops the body dead and, one
// physics step later, kicks it from the touching foot toward the other foot; a slide sets its
// velocity along the platform; held buttons and keys turn it about its pivot, and a held button
// counts nominal degrees, raising a full-turn event every 360.
#include "collectables/particle_pooler.hpp"
#include "platform/core/component.hpp"
#include "platform/core/event.hpp"
#include "platform/core/object.hpp"
#include "platform/core/routine.hpp"
#include "player/foot.hpp"
#include "player/player_boost_manager.hpp"
#include "player/rotation_input.hpp"
#include "player/value_assets.hpp"
#include "ui/ui_boost_manager.hpp"

namespace sf {

class Rigidbody;

class PlayerBounceManager : public Component {
public:
    Event<> OnPlayerHitGroundWithBoost;
    Event<> OnPlayerRotates360Degrees;

    Ref<Boost> boost;
    Ref<JumpsCount> jumpsCount;
    float normalBounceForce = 0;
    float boostBounceForce = 0;
    float normalRotationSpeed = 0;  // degrees per second
    float slidePower = 0;
    Ref<Rigidbody> rigidBody;
    Ref<Transform> rotationPivot;
    Ref<RightButton> rightButton;
    Ref<LeftButton> leftButton;
    Ref<UiBoostManager> uiBoostManager;
    Ref<PlayerBoostManager> playerBoostManager;
    Ref<RightFoot> rightFoot;
    Ref<LeftFoot> leftFoot;
    Ref<ParticlePooler> particlePooler;
    Ref<KeyboardInput> keyboardInput;

    void Start() override;

    void Bounce(Foot* foot, Transform* particleSpawn, Transform* platform);
    void Slide(Foot* foot, Vector3 platformUp);
    void ResetSlideFlag() { _slideFlag = false; }
    void ResetCanBounce() { _canBounce = true; }
    void RotateRight();
    void RotateLeft();
    void OnButtonDown();
    void OnButtonUp() { _buttonDown = false; }
    void OnBoostActivated();
    void OnBoostDeactivated();

    bool canBounce() const { return _canBounce; }
    bool slideFlag() const { return _slideFlag; }
    bool boostFlag() const { return _boostFlag; }
    float bounceForce() const { return _bounceForce; }

private:
    Routine Bounce(Vector3 direction);  // the impulse routine
    Routine CanBounceTrue();
    Routine CountDegrees();

    bool _boostFlag = false;
    float _bounceForce = 0;
    float _rotationSpeed = 0;
    bool _slideFlag = false;
    bool _buttonDown = false;
    bool _canBounce = true;
};

}  // namespace sf
