/*
 * Polls the key each frame and, in developer mode only, logs the request before asking for the
 * scene reload.
 */
#include "devtools/level_reload.hpp"

#include "platform/core/log.hpp"
#include "platform/content/reflect.hpp"
#include "platform/runtime/runtime.hpp"

namespace sf {

void LevelReload::Update() {
    if (!Developer::Enabled() || !Input::GetKeyDown(key)) return;
    Log::Plain("reloading the level scene from disk");
    Scenes::Reload();
}

SF_REGISTER(LevelReload) { t.Field("key", &LevelReload::key); }

}  // namespace sf
