#include "scenery/parallax.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "flow/level_manager.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/core/text.hpp"
#include "platform/core/time.hpp"
#include "platform/content/reflect.hpp"
#include "platform/scene/camera.hpp"
#include "platform/scene/sprite_renderer.hpp"
#include "player/player_manager.hpp"

namespace sf {

namespace {
void Fault(const Component& c, const char* type, const std::string& what) {
    Log::Error(std::string(type) + " on '" + c.gameObject().name() + "': " + what);
}

std::unique_ptr<RuntimeSystem> MakeParallax(Runtime&) {
    return std::make_unique<ParallaxSystem>();
}
[[maybe_unused]] const bool kRegistered = RegisterRuntimeSystem(250, &MakeParallax);
}  // namespace

// ---- Parallax ----

Parallax::~Parallax() {
    if (_listedBy) _listedBy->Leave(this);
}

void Parallax::Start() {
    Camera* cam = Camera::Main();
    if (!cam) {
        Fault(*this, "Parallax", "there is no main camera to follow");
        return;
    }
    _cameraTransform = &cam->transform();
    _lastCameraTargetPosition = _cameraTransform->position();

    const SpriteRenderer* sprite = gameObject().GetComponent<SpriteRenderer>();
    const Vector3 pixels = sprite ? sprite->SpriteSize() : Vector3{};
    const float ppu = sprite ? sprite->PixelsPerUnit() : 0.f;
    if (pixels.x <= 0 || pixels.y <= 0 || ppu <= 0) {
        // Without a size the layer still follows the camera; it just cannot repeat.
        if (infiniteHorizontal || infiniteVertical)
            Fault(*this, "Parallax", "a repeating layer needs a SpriteRenderer with an image and pixelsPerUnit above 0");
    } else {
        // A tenth of the width: the art repeats ten times across it, so the jump is one repeat.
        _textureUnitSizeX = pixels.x / ppu * 0.1f;
        _textureUnitSizeY = pixels.y / ppu;
    }
    Join();
}

void Parallax::Enabled() {
    if (IsStarted()) Join();
}

void Parallax::Disabled() {
    if (_listedBy) _listedBy->Leave(this);
}

void Parallax::Join() {
    if (_listedBy || !_cameraTransform) return;
    ParallaxSystem* system = ParallaxSystem::Current();
    if (!system) return;
    system->Join(this, &_listedBy, &_lastCameraTargetPosition, &_watch, _cameraTransform, parallaxEffectMultiplier,
                 infiniteHorizontal ? _textureUnitSizeX : 0.f, infiniteVertical ? _textureUnitSizeY : 0.f, true);
}

// ---- ParallaxAssets ----

ParallaxAssets::~ParallaxAssets() {
    if (_listedBy) _listedBy->Leave(this);
}

void ParallaxAssets::Start() {
    Join();
    if (!playerManager || !cameraTarget) {
        Fault(*this, "ParallaxAssets", !playerManager ? "playerManager is not set" : "cameraTarget is not set");
        return;
    }
    playerManager->OnPlayerActivated.Add(this, &ParallaxAssets::Initialise);
}

void ParallaxAssets::Enabled() {
    if (IsStarted()) Join();
}

void ParallaxAssets::Disabled() {
    if (_listedBy) _listedBy->Leave(this);
}

void ParallaxAssets::Join() {
    if (_listedBy || !cameraTarget) return;
    ParallaxSystem* system = ParallaxSystem::Current();
    if (!system) return;
    system->Join(this, &_listedBy, &_lastCameraTargetPosition, &_watch, cameraTarget, _parallaxEffectMultiplier, 0, 0,
                 false);
}

void ParallaxAssets::Initialise() {
    _parallaxEffectMultiplier = parallaxEffectMultiplier;
    _lastCameraTargetPosition = cameraTarget->position();
    if (_listedBy)
        if (ParallaxSystem::Row* row = _listedBy->RowOf(this)) {
            row->shareX = _parallaxEffectMultiplier.x;
            row->shareY = _parallaxEffectMultiplier.y;
            row->last = _lastCameraTargetPosition;
        }
    transform().SetParent(nullptr, true);
}

// ---- the parallax system ----

ParallaxSystem::ParallaxSystem() {
    _rows.reserve(64);
}

ParallaxSystem::~ParallaxSystem() {
    // Layers and decorations that outlive the system must not leave it later.
    for (Row& row : _rows) *row.listedBy = nullptr;
}

ParallaxSystem* ParallaxSystem::Current() {
    Runtime* rt = Runtime::Current();
    return rt ? rt->FindSystem<ParallaxSystem>() : nullptr;
}

void ParallaxSystem::Join(Component* owner, ParallaxSystem** listedBy, Vector3* last, FollowerWatch* watch,
                          Ref<Transform> followed, Vector3 share, float repeatX, float repeatY, bool whileHeld) {
    *listedBy = this;
    watch->moved = true;  // the first follow reads where the transform is
    Row& row = _rows.emplace_back();
    row.owner = owner;
    row.listedBy = listedBy;
    row.lastSeen = last;
    row.watch = watch;
    row.transform = &owner->transform();
    row.followed = std::move(followed);
    row.last = *last;
    row.shareX = share.x;
    row.shareY = share.y;
    row.repeatX = repeatX;
    row.repeatY = repeatY;
    row.whileHeld = whileHeld;
}

void ParallaxSystem::Watch(Row& row, Transform* parent) {
    if (row.watched.Raw() == parent && (!parent || row.watched)) return;
    // A parent that has gone took its watchers with it.
    if (Transform* old = row.watched.Get()) old->RemovePoseWatcher(*row.watch);
    row.watched = parent;
    if (parent) parent->AddPoseWatcher(*row.watch);
}

ParallaxSystem::Row* ParallaxSystem::RowOf(const Component* owner) {
    for (Row& row : _rows)
        if (row.owner == owner) return &row;
    return nullptr;
}

void ParallaxSystem::Leave(const Component* owner) {
    // Kept in the order they joined (a layer inside another is followed after it); leaving is
    // rare (a set switched off), so the search and the shift cost no frame.
    for (auto it = _rows.begin(); it != _rows.end(); ++it) {
        if (it->owner != owner) continue;
        *it->lastSeen = it->last;  // taken up again from there if the owner is switched on again
        *it->listedBy = nullptr;
        Watch(*it, nullptr);
        _rows.erase(it);
        return;
    }
}

void ParallaxSystem::BeforeFixedUpdates() {
    for (Row& row : _rows) Follow(row);
}

void ParallaxSystem::BeforeUpdates() {
    if (_rows.empty() || !Time::Held()) return;
    for (Row& row : _rows)
        if (row.whileHeld) Follow(row);
}

namespace {
// A world position set on `t` is the one read back, and its local position (but for the sign of
// a zero): it has no parent, or the parent leaves it as it is (no turn, a scale of 1, at the
// origin).
bool PlacedAsIs(const Transform& t) {
    const Transform* parent = t.parent();
    return !parent || (parent->position() == Vector3{} && parent->rotation() == Quaternion::Identity() &&
                       parent->lossyScale() == Vector3{1, 1, 1});
}
}  // namespace

void ParallaxSystem::Follow(Row& row) {
    const Transform* followed = row.followed.Get();
    if (!followed) return;
    const Vector3 c = followed->position();
    const Vector3 last = row.last;
    row.last = c;
    const float dx = (c.x - last.x) * row.shareX, dy = (c.y - last.y) * row.shareY;
    Transform& t = *row.transform;
    if (row.watch->moved || !row.placedAsIs || t.parent() != row.watched.Raw() || t.localPosition() != row.at) {
        // Moved by something else, or under a parent that turns, scales or moves it: the place
        // is read from the transform after each setting.
        const Vector3 p = t.position();
        t.SetPosition({p.x + dx, p.y + dy, kParallaxDepth});
        if (row.repeatX > 0) {
            const Vector3 q = t.position();
            if (std::fabs(c.x - q.x) >= row.repeatX)
                t.SetPosition({c.x + std::fmod(c.x - q.x, row.repeatX), q.y, kParallaxDepth});
        }
        if (row.repeatY > 0) {
            const Vector3 r = t.position();
            if (std::fabs(c.y - r.y) >= row.repeatY)
                t.SetPosition({r.x, c.y + std::fmod(c.y - r.y, row.repeatY), kParallaxDepth});
        }
        row.at = t.position();
        Watch(row, t.parent());
        row.placedAsIs = PlacedAsIs(t);
        row.watch->moved = false;
        return;
    }
    // The same numbers, with the place read back known beforehand.
    Vector3 w{row.at.x + dx, row.at.y + dy, kParallaxDepth};
    if (row.repeatX > 0 && std::fabs(c.x - w.x) >= row.repeatX) w.x = c.x + std::fmod(c.x - w.x, row.repeatX);
    if (row.repeatY > 0 && std::fabs(c.y - w.y) >= row.repeatY) w.y = c.y + std::fmod(c.y - w.y, row.repeatY);
    if (w == row.at) return;  // it stays where it is
    t.SetPosition(w);
    row.at = w;
}

// ---- ParallaxManager ----

int ParallaxManager::EntryFor(int savedLevel, std::size_t entryCount) {
    if (entryCount == 0) return -1;
    return static_cast<int>(LevelManager::EntryAmong(savedLevel, entryCount));
}

GameObject* ParallaxManager::SetNamed(const std::string& name) const {
    auto same = [&](const std::string& other) { return EqualsIgnoringAsciiCase(other, name); };
    for (const auto* list : {&sets, &parallaxes})
        for (const Ref<GameObject>& set : *list)
            if (set && same(set->name())) return set.Get();
    return nullptr;
}

void ParallaxManager::Start() {
    for (const auto* list : {&sets, &parallaxes})
        for (const Ref<GameObject>& set : *list)
            if (set) set->SetActive(false);
    const int level = LevelManager::SavedLevel();

    // The set the shown level names.
    if (Transform* root = levelManager ? levelManager->RootFor(level) : nullptr) {
        const LevelBackground* named = root->gameObject().GetComponent<LevelBackground>();
        if (named && !named->set.empty()) {
            if (GameObject* set = SetNamed(named->set)) {
                set->SetActive(true);
                return;
            }
            std::string known;
            for (const auto* list : {&sets, &parallaxes})
                for (const Ref<GameObject>& set : *list)
                    if (set && known.find("'" + set->name() + "'") == std::string::npos)
                        known += (known.empty() ? "'" : ", '") + set->name() + "'";
            const std::string id = root->gameObject().contentId().empty()
                                       ? root->gameObject().name()
                                       : root->gameObject().contentId();
            Fault(*this, "ParallaxManager",
                  "level '" + id + "' names the background '" + named->set +
                      "', which is none of the sets (" + (known.empty() ? "none" : known) +
                      "); showing the scene's choice for saved level " + std::to_string(level));
        }
    }

    // The scene's choice.
    const int entry = EntryFor(level, parallaxes.size());
    if (entry >= 0) {
        if (parallaxes[entry]) parallaxes[entry]->SetActive(true);
    } else if (!sets.empty() && sets[0]) {
        sets[0]->SetActive(true);
    }
}

SF_REGISTER(Parallax) {
    t.Field("parallaxEffectMultiplier", &Parallax::parallaxEffectMultiplier)
        .Field("infiniteHorizontal", &Parallax::infiniteHorizontal)
        .Field("infiniteVertical", &Parallax::infiniteVertical);
}
SF_REGISTER(ParallaxAssets) {
    t.Field("playerManager", &ParallaxAssets::playerManager)
        .Field("cameraTarget", &ParallaxAssets::cameraTarget)
        .Field("parallaxEffectMultiplier", &ParallaxAssets::parallaxEffectMultiplier);
}
SF_REGISTER(LevelBackground) { t.Field("set", &LevelBackground::set); }
SF_REGISTER(ParallaxManager) {
    t.Field("levelManager", &ParallaxManager::levelManager)
        .Field("sets", &ParallaxManager::sets)
        .Field("parallaxes", &ParallaxManager::parallaxes)
        // After the level manager, before the layers and decorations inside the sets start:
        // a set switched off here never starts its contents.
        .ExecutionOrder(-90);
}

}  // namespace sf
