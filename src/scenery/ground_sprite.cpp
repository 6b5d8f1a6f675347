/*
 * Measures a sprite's world width once at start and logs it. A missing renderer is logged with the
 * object's name and ends Start before the bounds are read, leaving _lenght at 0.
 */
#include "scenery/ground_sprite.hpp"

#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/content/reflect.hpp"
#include "platform/core/text.hpp"
#include "platform/scene/sprite_renderer.hpp"

namespace sf {

void GroundSprite::Start() {
    if (!spriteRenderer) {
        Log::Error("GroundSprite on '" + gameObject().name() + "': spriteRenderer is not set");
        return;
    }
    _lenght = spriteRenderer->WorldBounds().size().x;
    Log::Plain(FormatGeneral(_lenght));
}

SF_REGISTER(GroundSprite) { t.Field("spriteRenderer", &GroundSprite::spriteRenderer); }

}  // namespace sf
