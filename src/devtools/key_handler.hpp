#pragma once
// KeyHandler: raises content-bound events for one key. Every frame: onKeyDown if the key went
// down, then onKey if it is held, then onKeyUp if it went up; so the frame of the press raises
// onKeyDown and onKey, and the frame of the release only onKeyUp.
#include "platform/core/component.hpp"
#include "platform/core/input.hpp"
#include "platform/content/reflect.hpp"

namespace sf {

class KeyHandler : public Component {
public:
    Key key = Key::Unknown;
    BoundEvent onKeyDown, onKey, onKeyUp;

    void Update() override;
};

}  // namespace sf
