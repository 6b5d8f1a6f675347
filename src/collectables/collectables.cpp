#include "collectables/collectables.hpp"

#include "collectables/floating_sprites.hpp"
#include "flow/services.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/core/random.hpp"
#include "platform/content/reflect.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/core/world.hpp"
#include "platform/core/time.hpp"
#include "platform/scene/physics.hpp"
#include "platform/scene/tween.hpp"
#include "player/player_manager.hpp"

namespace sf {

namespace {
constexpr float kReach = 3.2f;  // how near the body must come to a coin's placement
constexpr double kLegSecondsMin = 0.001;  // the shortest wander leg content may set, seconds
}  // namespace

bool CoinReach::HoldsThePlayer() const {
    if (_taken == 0) return false;
    int live = 0;
    bool player = false;
    for (const Ref<Collider>& c : _inside) {
        if (!c) continue;
        ++live;
        if (c->gameObject().layer() == playerLayer) player = true;
    }
    _taken = live;
    return player;
}

void CoinReach::TriggerEntered(Collider& other) {
    for (Ref<Collider>& c : _inside) {
        if (c) continue;  // taken (a gone collider leaves its place free)
        c = &other;
        ++_taken;
        return;
    }
    if (!_warnedFull) {
        _warnedFull = true;
        Log::Warning("coin reach '" + gameObject().name() + "' holds more than " + std::to_string(kRoom) +
                     " colliders at once; it overlooks the others");
    }
}

void CoinReach::TriggerLeft(Collider& other) {
    for (Ref<Collider>& c : _inside)
        if (c == &other) {
            c.Reset();
            --_taken;
        }
}

void Collectable::Start() {
    _gameStarted = false;
    GameFlowService::Instance->gamePlayManager->OnGameUnpaused.Add(this, &Collectable::GameStarts);
    _currentPos = transform().position();
    _reach = MakeReach(kReach);
    StartRoutine(RotateWithDelay());
}

CoinReach* Collectable::MakeReach(float radius) {
    const int playerLayer = Layers::NameToLayer("Player");
    if (playerLayer < 0) {
        Log::Warning("coin '" + gameObject().name() + "': the project names no layer \"Player\", so it never homes");
        return nullptr;
    }
    // Its own object, not a child: the reach keeps the coin's placement and full size. A body
    // that feels no gravity and pushes nothing, so it never moves and soon sleeps; being
    // dynamic it also senses the player's body while that is held before the first tap, as
    // a static one would not.
    GameObject* reach = gameObject().world().CreateObject(gameObject().name() + " reach");
    reach->SetActive(false);
    reach->SetLayer(gameObject().layer());
    reach->transform().SetPosition(transform().position());
    auto* body = reach->AddComponent<Rigidbody>();
    body->useGravity = false;
    body->freezeRotation = true;
    auto* circle = reach->AddComponent<SphereCollider>();
    circle->radius = radius;
    circle->isTrigger = true;
    auto* held = reach->AddComponent<CoinReach>();
    held->playerLayer = playerLayer;
    reach->SetActive(true);
    return held;
}

// One spin every 2 s of game time, a full turn about the up axis over 1 s, for as long as the
// coin is switched on.
static Routine SpinEveryTwoSeconds(Component& coin) {
    for (;;) {
        co_await WaitSeconds{2};
        Tween::Rotate(coin.transform(), {0, 1, 0}, -360, 1);
    }
}

Routine Collectable::RotateWithDelay() { return SpinEveryTwoSeconds(*this); }

void Collectable::FixedUpdate() {
    if (!_gameStarted || _playerFound || !::sf::IsAlive(_reach)) return;
    // What the last physics step left inside the reach.
    if (_reach->HoldsThePlayer()) {
        Tween::Scale(transform(), {0, 0, 0}, 0.5f);
        StartRoutine(FollowPlayer());
        _playerFound = true;
        _reach->gameObject().SetActive(false);  // its work is done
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
    _trigger = gameObject().GetComponent<Collider>();
    _wanderReach = MakeReach(maxDistance + kReach);
    StartRoutine(MoveRandomly());
}

// The trigger is held while the body is outside the reach (as the last physics step left it)
// and both the coin and where its trigger was left lie within half of kReach beyond the wander
// area (each frame heads the coin for a point inside it, but a fast coin overshoots): a body
// would then have to cross the other half of kReach, less the coin's own size, within one step
// to touch either place.
void CollectableDynamic::FixedUpdate() {
    Collider* trigger = _trigger.Get();
    if (!trigger || !::sf::IsAlive(_wanderReach)) return;
    const float inner = maxDistance + kReach / 2;
    auto inside = [this, inner](Vector3 p) {
        const float dx = p.x - _startPos.x, dy = p.y - _startPos.y;
        return dx * dx + dy * dy <= inner * inner;
    };
    trigger->SetHeld(!_wanderReach->HoldsThePlayer() && inside(transform().position()) &&
                     inside(trigger->PhysicsPosition()));
}

void CollectableDynamic::TriggerEntered(Collider& other) {
    Collectable::TriggerEntered(other);
    if (::sf::IsAlive(_wanderReach)) _wanderReach->gameObject().SetActive(false);  // its coin has gone
}

// Legs toward random points of the wander area, each updatePathTimer seconds of game time long
// and at least one frame, whatever the field holds: a leg never ends before it has moved.
Routine CollectableDynamic::MoveRandomly() {
    for (;;) {
        const Vector3 r = Random::InsideUnitSphere();
        const Vector3 targetPos{_startPos.x + r.x * maxDistance, _startPos.y + r.y * maxDistance, 0};
        float delta = 0;
        do {
            const float dt = Time::DeltaTime();
            delta += dt;
            const Vector3 at = transform().position();
            transform().SetPosition(at + Normalize(targetPos - at) * objectSpeed * dt);
            co_await WaitEndOfFrame{};
        } while (!(delta > updatePathTimer));
    }
}

void Coin::Start() { StartRoutine(RotateWithDelay()); }

Routine Coin::RotateWithDelay() { return SpinEveryTwoSeconds(*this); }

SF_REGISTER(CoinReach) {}
SF_REGISTER(Collectable) {
    t.Needs<GameFlowService>({"gamePlayManager"}).Needs<PlayerManager>({"collectiblesTarget"});
}
SF_REGISTER(CollectableDynamic) {
    t.Base<Collectable>()
        .Field("updatePathTimer", &CollectableDynamic::updatePathTimer)
        .Range(kLegSecondsMin, content_range::kNumber)  // a leg of no time would restart at once
        .Field("maxDistance", &CollectableDynamic::maxDistance)
        .Range(0, content_range::kPosition)
        .Field("objectSpeed", &CollectableDynamic::objectSpeed)
        .Range(0, content_range::kPosition);
}
SF_REGISTER(Coin) {}

}  // namespace sf
