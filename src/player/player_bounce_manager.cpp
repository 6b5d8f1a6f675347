/*
 * Turns events from the feet, buttons, keyboard and boost bar into motion of one rigid body. Two
 * flags decide whether a hit may bounce: _slideFlag, held from a slide until a foot reports its
 * end, and _canBounce, which a bounce clears and which returns when a foot leaves a platform or
 * after 0.4 seconds. Boost only changes the force and the effect of the next accepted hit.
 */
#include "player/player_bounce_manager.hpp"

#include "platform/core/game_object.hpp"
#include "platform/content/reflect.hpp"
#include "platform/core/time.hpp"
#include "platform/scene/physics.hpp"

namespace sf {

void PlayerBounceManager::Start() {
    Physics::SetReuseCollisionCallbacks(true);
    jumpsCount->SetValue(0);
    uiBoostManager->OnBoostActivated.Add(this, &PlayerBounceManager::OnBoostActivated);
    uiBoostManager->OnBoostDeactivated.Add(this, &PlayerBounceManager::OnBoostDeactivated);
    rightFoot->OnFootExitPlatform.Add(this, &PlayerBounceManager::ResetCanBounce);
    leftFoot->OnFootExitPlatform.Add(this, &PlayerBounceManager::ResetCanBounce);
    _bounceForce = normalBounceForce;
    _rotationSpeed = normalRotationSpeed;
    rightButton->OnRightButtonHold.Add(this, &PlayerBounceManager::RotateRight);
    leftButton->OnLeftButtonHold.Add(this, &PlayerBounceManager::RotateLeft);
    keyboardInput->OnRotateLeft.Add(this, &PlayerBounceManager::RotateLeft);
    keyboardInput->OnRotateRight.Add(this, &PlayerBounceManager::RotateRight);
    // The casts give the list one element type; a RightFoot* beside a LeftFoot* would not deduce
    // to Foot*.
    for (Foot* foot : {static_cast<Foot*>(rightFoot.Get()), static_cast<Foot*>(leftFoot.Get())}) {
        // Bounce is overloaded, so the lambda picks the three-argument form.
        foot->OnFootHitsGround.Add(this, [this](Foot* f, Transform* spawn, Transform* platform) { Bounce(f, spawn, platform); });
        foot->SlideOnPlatform.Add(this, &PlayerBounceManager::Slide);
        foot->OnSlideEnds.Add(this, &PlayerBounceManager::ResetSlideFlag);
    }
    for (_Button* button : {static_cast<_Button*>(rightButton.Get()), static_cast<_Button*>(leftButton.Get())}) {
        button->OnButtonDown.Add(this, &PlayerBounceManager::OnButtonDown);
        button->OnButtonUp.Add(this, &PlayerBounceManager::OnButtonUp);
    }
}

void PlayerBounceManager::Bounce(Foot* foot, Transform*, Transform*) {
    // Foot raises OnSlideEnds before it reports a hit, so a slide that has just ended does not
    // block the bounce that follows it.
    if (_slideFlag || !_canBounce) return;
    jumpsCount->SetValue(jumpsCount->Value() + 1);
    _canBounce = false;
    StartRoutine(CanBounceTrue());
    const Vector3 d = Normalize(foot->otherFoot->position() - foot->transform().position());
    // The routine works out its impulse from _bounceForce before its first wait, and the boost
    // branch below puts the normal force back, so this start must stay above that branch.
    StartRoutine(Bounce(d));

    ObjectPooler<Particle>* pool = particlePooler.Get();
    const char* effect = "Poof";
    if (_boostFlag) {
        _boostFlag = false;
        boost->SetValue(0);
        _bounceForce = normalBounceForce;
        OnPlayerHitGroundWithBoost.Raise();
        // Started on this component, although the routine comes from playerBoostManager; it
        // charges the meter from 0 again.
        StartRoutine(playerBoostManager->IncreaseBoost());
        effect = "BoostFx";
        pool = ObjectPooler<Particle>::Instance.Get();
    }
    // Without a pool only the effect is lost, since the bounce has already been started.
    if (!pool) return;
    Transform* spawn = foot->particleSpawn.Get();
    if (Particle* p = pool->SpawnFromPool(effect, spawn->position(), spawn->rotation(), spawn)) p->OnSpawn();
}

Routine PlayerBounceManager::Bounce(Vector3 direction) {
    const Vector3 impulse = direction * _bounceForce;
    // Dropping the old velocity makes the kick independent of how fast the body arrived.
    rigidBody->SetVelocity({0, 0, 0});
    co_await WaitFixedStep{};
    rigidBody->AddImpulse(impulse);
}

Routine PlayerBounceManager::CanBounceTrue() {
    co_await WaitSeconds{0.4f};
    _canBounce = true;
}

// The double cross product removes from d its part along n, leaving the direction within the
// platform's surface: n (0, 1, 0) and d (0.995, 0.1, 0) give (0.995, 0, 0), normalized to (1, 0,
// 0). The velocity is replaced, not added to, so repeated calls do not build up speed; a
// slidePower of 500 with a 0.02 s step gives 10.
void PlayerBounceManager::Slide(Foot* foot, Vector3 n) {
    _slideFlag = true;
    const Vector3 d = foot->DirToOtherFoot();
    const Vector3 s = Normalize(Cross(n, Cross(d, n)));
    rigidBody->SetVelocity(s * slidePower * Time::FixedDeltaTime());
}

void PlayerBounceManager::RotateRight() {
    transform().RotateAround(rotationPivot->position(), {0, 0, -1}, _rotationSpeed * Time::FixedDeltaTime());
}

void PlayerBounceManager::RotateLeft() {
    transform().RotateAround(rotationPivot->position(), {0, 0, 1}, _rotationSpeed * Time::FixedDeltaTime());
}

void PlayerBounceManager::OnButtonDown() {
    _buttonDown = true;
    StartRoutine(CountDegrees());
}

// Counts from elapsed time, not from the body's real angle: at 180 degrees per second a full turn
// takes about 2 seconds of holding. Each press starts again from 0, and what goes past 360 is
// dropped, so 361 becomes 0, not 1. The release is checked after adding, so the last frame still
// counts.
Routine PlayerBounceManager::CountDegrees() {
    float angle = 0;
    while (true) {
        angle += Time::DeltaTime() * _rotationSpeed;
        if (angle >= 360) {
            angle = 0;
            OnPlayerRotates360Degrees.Raise();
        }
        if (!_buttonDown) co_return;
        co_await WaitEndOfFrame{};
    }
}

// Arms the boost without moving the body; the next accepted ground hit spends it.
void PlayerBounceManager::OnBoostActivated() {
    _boostFlag = true;
    _bounceForce = boostBounceForce;
}

void PlayerBounceManager::OnBoostDeactivated() {
    _boostFlag = false;
    _bounceForce = normalBounceForce;
}

SF_REGISTER(PlayerBounceManager) {
    t.Required("boost", &PlayerBounceManager::boost)
        .Required("jumpsCount", &PlayerBounceManager::jumpsCount)
        .Field("normalBounceForce", &PlayerBounceManager::normalBounceForce)
        .Field("boostBounceForce", &PlayerBounceManager::boostBounceForce)
        .Field("normalRotationSpeed", &PlayerBounceManager::normalRotationSpeed)
        .Field("slidePower", &PlayerBounceManager::slidePower)
        .Required("rigidBody", &PlayerBounceManager::rigidBody)
        .Required("rotationPivot", &PlayerBounceManager::rotationPivot)
        .Required("rightButton", &PlayerBounceManager::rightButton)
        .Required("leftButton", &PlayerBounceManager::leftButton)
        .Required("uiBoostManager", &PlayerBounceManager::uiBoostManager)
        .Required("playerBoostManager", &PlayerBounceManager::playerBoostManager)
        .Required("rightFoot", &PlayerBounceManager::rightFoot)
        .Required("leftFoot", &PlayerBounceManager::leftFoot)
        .Field("particlePooler", &PlayerBounceManager::particlePooler)
        .Required("keyboardInput", &PlayerBounceManager::keyboardInput);
}

}  // namespace sf
