/*
 * Holds the body still until the game is unpaused, then announces activation and hands the body to
 * physics. It also turns the body over when it lands on its head: HeadHitsGround judges the
 * contact by height and raises an event, which PlayerManager answers with a half turn about the
 * pivot.
 */
#include "player/player_manager.hpp"

#include "flow/game_play_manager.hpp"

#include "platform/core/game_object.hpp"
#include "platform/content/reflect.hpp"
#include "platform/runtime/singleton.hpp"
#include "platform/core/time.hpp"
#include "platform/scene/physics.hpp"

namespace sf {

void PlayerManager::SetUp() { RegisterFirstOrDestroySelf(Instance, this); }

void PlayerManager::Start() {
    Time::SetTargetFrameRate(GameSettings::kTargetFrameRate);
    rb->SetIsKinematic(true);
    rb->SetUseGravity(false);
    gamePlayManager->OnGameUnpaused.Add(this, &PlayerManager::OnGameUnpaused);
    headHitsGround->OnHeadHitsGround.Add(this, &PlayerManager::RotatePlayer180Degrees);
}

void PlayerManager::OnGameUnpaused() {
    // Raised while the body is still kinematic; the boost and lift managers start their charges on
    // it.
    OnPlayerActivated.Raise();
    rb->SetIsKinematic(false);
    rb->SetUseGravity(true);
}

void PlayerManager::RotatePlayer180Degrees() {
    transform().RotateAround(rotationPivot->position(), {0, 0, -1}, 180);
}

void HeadHitsGround::TriggerEntered(Collider&) {
    const float h = transform().position().y;
    const float r = rightFoot->transform().position().y;
    const float l = leftFoot->transform().position().y;
    // The head must be strictly below both feet: at height 1.0 with feet at 1.5 and 0.9 the
    // contact is ignored.
    if (h < r && h < l) OnHeadHitsGround.Raise();
}

SF_REGISTER(PlayerManager) {
    t.Required("gamePlayManager", &PlayerManager::gamePlayManager)
        .Required("rb", &PlayerManager::rb)
        .Required("headHitsGround", &PlayerManager::headHitsGround)
        .Required("rotationPivot", &PlayerManager::rotationPivot)
        .Field("collectiblesTarget", &PlayerManager::collectiblesTarget);
}
SF_REGISTER(HeadHitsGround) { t.Required("rightFoot", &HeadHitsGround::rightFoot).Required("leftFoot", &HeadHitsGround::leftFoot); }

}  // namespace sf
