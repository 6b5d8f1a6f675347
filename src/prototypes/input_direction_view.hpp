#pragma once
// InputDirectionView: shows, in the joystick test level, the direction that a PlayerInput hands
// out. Nothing in the game consumes that direction, so this lets a person see it: a top view of
// the horizontal plane, drawn in the plane of play with world x to the right and world z upward.
// The arrow turns toward the direction and stretches with its length; the marker sits at
// radius x the direction from the view's centre.
#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"

namespace sf {

class PlayerInput;

class InputDirectionView : public Component {
public:
    Ref<PlayerInput> playerInput;
    Ref<Transform> arrow;   // drawn pointing along its own x axis, one unit long at scale 1
    Ref<Transform> marker;  // a child of this object
    float radius = 1;       // world units of a direction of length 1

    void Start() override;
    void Show(Vector3 dir);
    Vector3 shown() const { return _shown; }

private:
    Vector3 _shown{};
};

}  // namespace sf
