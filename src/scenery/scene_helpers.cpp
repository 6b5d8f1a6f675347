/*
 * Holds the code behind five small components: three detach their object, one fades a sprite by
 * distance, and one logs a shader. ParentNull detaches at start, while ParentNullOnGameStarts and
 * Test go through a shared template that subscribes their own ParentNull method to the player's
 * activation event. FadeAwayFrom keeps the sprite and its opacity from Start, and LateUpdate
 * scales that opacity until the object is switched off.
 */
#include "scenery/scene_helpers.hpp"

#include <string>

#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/content/reflect.hpp"
#include "platform/scene/drawing.hpp"
#include "platform/scene/sprite_renderer.hpp"
#include "player/player_manager.hpp"

namespace sf {

namespace {
// Parent none, keeping world position, rotation and scale.
void Detach(Component& c) { c.transform().SetParent(nullptr, true); }

// Adds the component's ParentNull to OnPlayerActivated; a missing player is a content fault.
template <class C>
void DetachWhenPlayerIsActivated(C& c, const char* type) {
    // Without this early return the subscription below would go through an unset reference.
    if (!c.playerManager) {
        Log::Error(std::string(type) + " on '" + c.gameObject().name() +
                   "': playerManager is not set, so the object never leaves its parent");
        return;
    }
    // C needs a ParentNull method that this event can call.
    c.playerManager->OnPlayerActivated.Add(&c, &C::ParentNull);
}
}  // namespace

void ParentNull::Start() { Detach(*this); }

void ParentNullOnGameStarts::Start() { DetachWhenPlayerIsActivated(*this, "ParentNullOnGameStarts"); }
void ParentNullOnGameStarts::ParentNull() { Detach(*this); }

void Test::Start() { DetachWhenPlayerIsActivated(*this, "Test"); }
void Test::ParentNull() { Detach(*this); }

void FadeAwayFrom::Start() {
    _sprite = gameObject().GetComponent<SpriteRenderer>();
    // Read once, because LateUpdate overwrites color.a; scaling the current value instead would
    // compound the fade every frame.
    if (_sprite) _alpha = _sprite->color.a;
}

void FadeAwayFrom::LateUpdate() {
    // Written as a negated test so that a NaN distance is refused along with zero and negative
    // ones, before the division below.
    if (!from || !_sprite || !(distance > 0)) return;
    Vector3 d = from->position() - transform().position();
    d.z = 0;
    // With distance 2 and `from` 0.5 away, shown is 0.75, so a sprite whose own opacity is 0.8 is
    // drawn at 0.6.
    const float shown = 1 - d.Length() / distance;
    if (shown <= 0) {
        gameObject().SetActive(false);
        return;
    }
    _sprite->color.a = _alpha * Clamp01(shown);
}

void ShaderLog::Start() {
    const Drawable* renderer = gameObject().GetComponent<Drawable>();
    if (!renderer) {
        Log::Error("ShaderLog on '" + gameObject().name() + "': the object has no renderer");
        return;
    }
    const Shader* shader = renderer->material.shader();
    Log::Plain("Shader : " + (shader ? shader->ToString() : std::string()));
}

SF_REGISTER(ParentNull) {}
SF_REGISTER(ParentNullOnGameStarts) {
    t.Field("playerManager", &ParentNullOnGameStarts::playerManager)
        .Operation<&ParentNullOnGameStarts::ParentNull>("ParentNull");
}
SF_REGISTER(Test) {
    t.Field("playerManager", &Test::playerManager).Operation<&Test::ParentNull>("ParentNull");
}
SF_REGISTER(ShaderLog) {}
SF_REGISTER(FadeAwayFrom) {
    t.Field("from", &FadeAwayFrom::from).Field("distance", &FadeAwayFrom::distance).Range(0, 1000);
}

}  // namespace sf
