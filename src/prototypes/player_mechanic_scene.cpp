/*
 * Turns the body on input and answers the feet's events with bounces and slides. FixedUpdate
 * samples the velocity, a landing reflects that sample about the platform's up axis, and a routine
 * then applies the impulse after a short delay. Both feet share one _canBounce gate, closed by a
 * landing and opened again by the cool-down or by a foot leaving a platform. Slides ignore the
 * gate.
 */
#include "prototypes/player_mechanic_scene.hpp"

#include "platform/core/game_object.hpp"
#include "platform/content/reflect.hpp"
#include "platform/core/time.hpp"
#include "platform/scene/physics.hpp"

namespace sf {

void PlayerMechanicScene::Start() {
    Time::SetTargetFrameRate(kTargetFrameRate);
    keyboardInput->OnRotateLeft.Add(this, &PlayerMechanicScene::RotateLeft);
    keyboardInput->OnRotateRight.Add(this, &PlayerMechanicScene::RotateRight);
    if (leftButton) leftButton->OnLeftButtonHold.Add(this, &PlayerMechanicScene::RotateLeft);
    if (rightButton) rightButton->OnRightButtonHold.Add(this, &PlayerMechanicScene::RotateRight);
    // Bounce is overloaded, so a lambda names the landing form instead of a member pointer; both
    // feet use it.
    auto bounce = [this](Foot* f, Transform* particle, Transform* platform) { Bounce(f, particle, platform); };
    rightFoot->OnFootHitsGround.Add(this, bounce);
    leftFoot->OnFootHitsGround.Add(this, bounce);
    rightFoot->SlideOnPlatform.Add(this, &PlayerMechanicScene::Slide);
    leftFoot->SlideOnPlatform.Add(this, &PlayerMechanicScene::Slide);
    // A foot that leaves a platform opens the gate at once, without waiting for the cool-down.
    rightFoot->OnFootExitPlatform.Add(this, &PlayerMechanicScene::ResetCanBounce);
    leftFoot->OnFootExitPlatform.Add(this, &PlayerMechanicScene::ResetCanBounce);
}

void PlayerMechanicScene::FixedUpdate() { _velocity = rigidBody->Velocity(); }

void PlayerMechanicScene::RotateLeft() {
    transform().RotateAround(rotationPivot->position(), {0, 0, 1}, _rotationSpeed * Time::FixedDeltaTime());
}

void PlayerMechanicScene::RotateRight() {
    transform().RotateAround(rotationPivot->position(), {0, 0, -1}, _rotationSpeed * Time::FixedDeltaTime());
}

void PlayerMechanicScene::Bounce(Foot* foot, Transform*, Transform* platform) {
    if (!_canBounce) return;
    // The gate must close before CanBounceTrue starts, since that routine ends at once when it
    // finds the gate open.
    _canBounce = false;
    StartRoutine(CanBounceTrue());
    const Vector3 a = foot->otherFoot->position();
    const Vector3 b = foot->transform().position();
    const Vector3 otherFootToThisFoot = Normalize(b - a);
    const Vector3 normal = platform->up();
    const Vector3 dirToOtherFoot = Normalize(a - b);
    // Uses the velocity of the last fixed step, not the one the body has when the landing is
    // reported.
    const Vector3 velocityReflect = Normalize(Reflect(_velocity, normal));
    StartRoutine(Bounce(dirToOtherFoot, velocityReflect, normal, otherFootToThisFoot));
}

// The vectors are passed by value, so the coroutine keeps its own copies across the wait.
Routine PlayerMechanicScene::Bounce(Vector3 dirToOtherFoot, Vector3 velocityReflect, Vector3 normal,
                                    Vector3 otherFootToThisFoot) {
    Vector3 e = dirToOtherFoot;
    // With normal (0, 1), foot line (0.6, 0.8) and reflected velocity (-0.6, 0.8), the cross
    // products are 0.6 and -0.6. Their product is negative, so this is the mirror case. Reflecting
    // (-0.6, -0.8) gives e = (-0.6, 0.8), and the sum with the foot line is (0, 1.6), straight up.
    if (IsMirrorCase(dirToOtherFoot, velocityReflect, normal)) {
        e = Reflect(otherFootToThisFoot, normal);
        const Vector3 v = rigidBody->Velocity();
        const float speed = v.Length();
        // The cut is negative, so it takes speed away: 10 becomes 10 - 7 = 3, in the same
        // direction. This comes before the wait, so the impulse is added to the slowed body.
        rigidBody->SetVelocity(Normalize(v) * (speed + speed * kMirrorSpeedCut));
    }
    // Fixed before the wait, so turning the body during the delay does not change it. In the plain
    // case e equals the foot line and the impulse is 2 x bouncePower long.
    const Vector3 bounce = (dirToOtherFoot + e) * bouncePower;
    co_await WaitSeconds{kImpulseDelay};
    rigidBody->AddImpulse(bounce);
}

Routine PlayerMechanicScene::CanBounceTrue() {
    if (_canBounce) co_return;
    co_await WaitSeconds{kBounceCoolDown};
    _canBounce = true;
}

void PlayerMechanicScene::Slide(Foot* foot, Vector3 n) {
    const Vector3 d = foot->DirToOtherFoot();
    // The double cross product removes the part of d along the unit normal: d = (0.6, 0.8) and n =
    // (0, 1) leave (0.6, 0). Normalising gives (1, 0), so the push has full slidePower at any
    // slant.
    const Vector3 slideDir = Normalize(Cross(n, Cross(d, n)));
    rigidBody->AddImpulse(slideDir * slidePower);
}

SF_REGISTER(PlayerMechanicScene) {
    t.Required("keyboardInput", &PlayerMechanicScene::keyboardInput)
        .Field("leftButton", &PlayerMechanicScene::leftButton)
        .Field("rightButton", &PlayerMechanicScene::rightButton)
        .Required("rotationPivot", &PlayerMechanicScene::rotationPivot)
        .Required("rigidBody", &PlayerMechanicScene::rigidBody)
        .Required("rightFoot", &PlayerMechanicScene::rightFoot)
        .Required("leftFoot", &PlayerMechanicScene::leftFoot)
        .Field("_rotationSpeed", &PlayerMechanicScene::_rotationSpeed)
        .Field("slidePower", &PlayerMechanicScene::slidePower)
        .Field("bouncePower", &PlayerMechanicScene::bouncePower);
}

}  // namespace sf
