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
}  // namespace

// ---- Parallax ----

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
        return;
    }
    // A tenth of the width: the art repeats ten times across it, so the jump is one repeat.
    _textureUnitSizeX = pixels.x / ppu * 0.1f;
    _textureUnitSizeY = pixels.y / ppu;
}

void Parallax::FixedUpdate() { Follow(); }

void Parallax::Update() {
    if (Time::Held()) Follow();
}

void Parallax::Follow() {
    if (!_cameraTransform) return;
    const Vector3 c = _cameraTransform->position();
    const Vector3 last = _lastCameraTargetPosition;
    _lastCameraTargetPosition = c;
    Transform& t = transform();
    const Vector3 p = t.position();
    const Vector3 m = parallaxEffectMultiplier;
    t.SetPosition({p.x + (c.x - last.x) * m.x, p.y + (c.y - last.y) * m.y, kParallaxDepth});

    if (infiniteHorizontal && _textureUnitSizeX > 0) {
        const Vector3 q = t.position();
        if (std::fabs(c.x - q.x) >= _textureUnitSizeX)
            t.SetPosition({c.x + std::fmod(c.x - q.x, _textureUnitSizeX), q.y, kParallaxDepth});
    }
    if (infiniteVertical && _textureUnitSizeY > 0) {
        const Vector3 r = t.position();
        if (std::fabs(c.y - r.y) >= _textureUnitSizeY)
            t.SetPosition({r.x, c.y + std::fmod(c.y - r.y, _textureUnitSizeY), kParallaxDepth});
    }
}

// ---- ParallaxAssets ----

void ParallaxAssets::Start() {
    if (!playerManager || !cameraTarget) {
        Fault(*this, "ParallaxAssets", !playerManager ? "playerManager is not set" : "cameraTarget is not set");
        return;
    }
    playerManager->OnPlayerActivated.Add(this, &ParallaxAssets::Initialise);
}

void ParallaxAssets::Initialise() {
    _parallaxEffectMultiplier = parallaxEffectMultiplier;
    _lastCameraTargetPosition = cameraTarget->position();
    transform().SetParent(nullptr, true);
}

void ParallaxAssets::FixedUpdate() {
    if (!cameraTarget) return;
    const Vector3 c = cameraTarget->position();
    const Vector3 last = _lastCameraTargetPosition;
    const Vector3 m = _parallaxEffectMultiplier;
    const Vector3 p = transform().position();
    transform().SetPosition({p.x + (c.x - last.x) * m.x, p.y + (c.y - last.y) * m.y, kParallaxDepth});
    _lastCameraTargetPosition = c;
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
