/*
 * Draws the latest direction raised by a PlayerInput as a marker and a stretched arrow, either of
 * which may be absent.
 */
#include "prototypes/input_direction_view.hpp"

#include <cmath>

#include "platform/core/game_object.hpp"
#include "platform/content/reflect.hpp"
#include "prototypes/joystick_input.hpp"

namespace sf {

void InputDirectionView::Start() {
    playerInput->OnPlayerInput.Add(this, &InputDirectionView::Show);
    // Draws the zero direction, so the view shows the rest state until the first event arrives.
    Show({});
}

void InputDirectionView::Show(Vector3 dir) {
    _shown = dir;
    // Top view: world x across, world z up the screen.
    const Vector3 flat{dir.x, dir.z, 0};
    const float length = flat.Length();
    if (marker) marker->SetLocalPosition({flat.x * radius, flat.y * radius, marker->localPosition().z});
    if (arrow) {
        // A direction shorter than 1e-5 has no usable heading, so the arrow falls back to 0
        // degrees. World (0, 0, 1) becomes (0, 1) on screen and gives 90.
        const float angle = length > 1e-5f ? Atan2(flat.y, flat.x) * kRadToDeg : 0.f;
        arrow->SetLocalRotation(Quaternion::AngleAxis(angle, {0, 0, 1}));
        const Vector3 s = arrow->localScale();
        // Only x is stretched: length 0.5 at radius 2 gives scale 1, and the thickness stays.
        arrow->SetLocalScale({length * radius, s.y, s.z});
    }
}

SF_REGISTER(InputDirectionView) {
    t.Required("playerInput", &InputDirectionView::playerInput)
        .Field("arrow", &InputDirectionView::arrow)
        .Field("marker", &InputDirectionView::marker)
        .Field("radius", &InputDirectionView::radius);
}

}  // namespace sf
