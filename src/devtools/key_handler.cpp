/*
 * Polls one key every frame and raises its events. An unset key does nothing.
 */
#include "devtools/key_handler.hpp"

namespace sf {

void KeyHandler::Update() {
    if (key == Key::Unknown) return;
    if (Input::GetKeyDown(key)) onKeyDown.Raise();
    // A handler may destroy this component, so liveness is tested before key or a further event is
    // read.
    if (IsAlive() && Input::GetKey(key)) onKey.Raise();
    if (IsAlive() && Input::GetKeyUp(key)) onKeyUp.Raise();
}

SF_REGISTER(KeyHandler) {
    t.Field("key", &KeyHandler::key)
        .Field("onKeyDown", &KeyHandler::onKeyDown)
        .Field("onKey", &KeyHandler::onKey)
        .Field("onKeyUp", &KeyHandler::onKeyUp);
}

}  // namespace sf
