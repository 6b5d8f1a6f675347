/*
 * Keeps the lift charge and turns a use of the lift bar into a push. The feet keep
 * _lastFootHitGround current, and ActivateLift takes the direction from it, starts Push and begins
 * a new charge from 0. A full turn reported by PlayerBounceManager fills the meter at once.
 */
#include "player/player_lift_manager.hpp"

#include "collectables/particle_pooler.hpp"
#include "platform/core/game_object.hpp"
#include "platform/content/reflect.hpp"
#include "platform/core/time.hpp"
#include "platform/scene/physics.hpp"
#include "player/meter_charge.hpp"
#include "player/player_bounce_manager.hpp"
#include "player/player_manager.hpp"
#include "ui/ui_lift_manager.hpp"

namespace sf {

void PlayerLiftManager::Start() {
    playerManager->OnPlayerActivated.Add(this, &PlayerLiftManager::Initialize);
    // This event comes with each fresh hit, even one that PlayerBounceManager turns down, so the
    // saved foot need not be the one that last bounced.
    rightFoot->OnFootHitsGroundTransform.Add(this, &PlayerLiftManager::SaveLastFoot);
    leftFoot->OnFootHitsGroundTransform.Add(this, &PlayerLiftManager::SaveLastFoot);
    playerBounceManager->OnPlayerRotates360Degrees.Add(this, &PlayerLiftManager::SetLiftToMaxValue);
}

void PlayerLiftManager::Initialize() {
    lift->SetValue(0);
    lift->SetMaxValue(liftMaxValue);
    StartRoutine(IncreaseLift());
    // Subscribed here and not in Start, so using the lift bar does nothing until the player has
    // been activated.
    uiLiftManager->OnLiftActivated.Add(this, &PlayerLiftManager::ActivateLift);
}

void PlayerLiftManager::ActivateLift() {
    Foot* f = _lastFootHitGround.Get();
    if (!f) return;
    const Vector3 dir = Normalize(f->otherFoot->position() - f->transform().position());
    OnLiftUsed.Raise();
    StartRoutine(Push(dir));
    lift->SetValue(0);
    StartRoutine(IncreaseLift());
}

Routine PlayerLiftManager::Push(Vector3 dir) {
    // Only a fall is cancelled, and then sideways speed goes with it: a velocity of (3, -8, 0)
    // becomes zero, while (3, 2, 0) stays and the impulse adds to it.
    if (rigidBody->Velocity().y < 0) rigidBody->SetVelocity({0, 0, 0});
    co_await WaitFixedStep{};
    // The foot is read again after the wait, but only to place the effect; the push keeps the
    // direction fixed when the lift was used.
    if (Foot* f = _lastFootHitGround.Get()) {
        Transform* spawn = f->particleSpawn.Get();
        if (ObjectPooler<Particle>* pool = ObjectPooler<Particle>::Instance.Get())
            if (Particle* p = pool->SpawnFromPool("DashFx", spawn->position(), spawn->rotation(), spawn)) p->OnSpawn();
    }
    rigidBody->AddImpulse(dir * liftPower);
}

Routine PlayerLiftManager::IncreaseLift() { return ChargeMeter(lift, liftSpeed, OnLiftFilled); }

void PlayerLiftManager::SetLiftToMaxValue() { FillMeter(*lift, OnLiftFilled); }

SF_REGISTER(PlayerLiftManager) {
    t.Required("lift", &PlayerLiftManager::lift)
        .Field("liftMaxValue", &PlayerLiftManager::liftMaxValue)
        .Field("liftSpeed", &PlayerLiftManager::liftSpeed)
        .Field("liftPower", &PlayerLiftManager::liftPower)
        .Required("playerBounceManager", &PlayerLiftManager::playerBounceManager)
        .Required("playerManager", &PlayerLiftManager::playerManager)
        .Required("uiLiftManager", &PlayerLiftManager::uiLiftManager)
        .Required("rigidBody", &PlayerLiftManager::rigidBody)
        .Required("rightFoot", &PlayerLiftManager::rightFoot)
        .Required("leftFoot", &PlayerLiftManager::leftFoot);
}

}  // namespace sf
