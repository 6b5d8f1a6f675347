#include "collectables/collectables.hpp"

#include "collectables/floating_sprites.hpp"
#include "flow/services.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/random.hpp"
#include "platform/core/reflect.hpp"
#include "platform/core/time.hpp"
#include "platform/scene/physics.hpp"
#include "platform/scene/tween.hpp"
#include "player/player_manager.hpp"

namespace sf {

namespace {
constexpr float kReach = 3.2f;  // how near the body must come to a coin's placement
}  // namespace

void Collectable::Start() {
    _gameStarted = false;
    GameFlowService::Instance->gamePlayManager->OnGameUnpaused.Add(this, &Collectable::GameStarts);
    _currentPos = transform().position();
    playerLayer = 1u << 8;
    StartRoutine(RotateWithDelay());
}

// One spin every 2 s of game time, a full turn about the up axis over 1 s; each spin starts a
// fresh routine for the next.
static Routine SpinEveryTwoSeconds(Component& coin) {
    co_await WaitSeconds{2};
    Tween::Rotate(coin.transform(), {0, 1, 0}, -360, 1);
    coin.StartRoutine(SpinEveryTwoSeconds(coin));
}

Routine Collectable::RotateWithDelay() { return SpinEveryTwoSeconds(*this); }

void Collectable::FixedUpdate() {
    if (!_gameStarted || _playerFound) return;
    if (Physics::OverlapSphere(_currentPos, kReach, hitColliders.data(), static_cast<int>(hitColliders.size()), playerLayer) > 0) {
        Tween::Scale(transform(), {0, 0, 0}, 0.5f);
        StartRoutine(FollowPlayer());
        _playerFound = true;
    }
}

Routine Collectable::FollowPlayer() {
    Ref<Transform> player = PlayerManager::Instance->collectiblesTarget;
    float delta = 0;
    for (;;) {
        delta += Time::DeltaTime();
        const Vector3 dir = Normalize(player->position() - transform().position());
        transform().SetPosition(transform().position() + dir * speed * delta);
        co_await WaitEndOfFrame{};
    }
}

void Collectable::TriggerEntered(Collider&) {
    if (FloatingSpriteManager* flights = FloatingSpriteManager::Instance.Get()) flights->ShowSprite(transform().position());
    gameObject().SetActive(false);
}

void CollectableDynamic::Start() {
    _startPos = transform().position();
    StartRoutine(MoveRandomly());
}

Routine CollectableDynamic::MoveRandomly() {
    const Vector3 r = Random::InsideUnitSphere();
    const Vector3 targetPos{_startPos.x + r.x * maxDistance, _startPos.y + r.y * maxDistance, 0};
    float delta = 0;
    for (;;) {
        if (delta > updatePathTimer) {
            StartRoutine(MoveRandomly());
            co_return;
        }
        delta += Time::DeltaTime();
        const Vector3 dir = Normalize(targetPos - transform().position());
        transform().SetPosition(transform().position() + dir * objectSpeed * Time::DeltaTime());
        co_await WaitEndOfFrame{};
    }
}

void Coin::Start() { StartRoutine(RotateWithDelay()); }

Routine Coin::RotateWithDelay() { return SpinEveryTwoSeconds(*this); }

SF_REGISTER(Collectable) {}
SF_REGISTER(CollectableDynamic) {
    t.Base<Collectable>()
        .Field("updatePathTimer", &CollectableDynamic::updatePathTimer)
        .Field("maxDistance", &CollectableDynamic::maxDistance)
        .Field("objectSpeed", &CollectableDynamic::objectSpeed);
}
SF_REGISTER(Coin) {}

}  // namespace sf
