#pragma once
// ClickHandler: raises a content-bound event for each pointer notification on its object's
// collider (see ColliderPointerSystem for when each one comes).
#include "platform/core/component.hpp"
#include "platform/content/reflect.hpp"

namespace sf {

class ClickHandler : public Component {
public:
    BoundEvent onMouseUpAsButton;  // released over the object after being pressed on it
    BoundEvent onMouseDown;        // pressed on the object
    BoundEvent onMouseUp;          // released after being pressed on the object
    BoundEvent onMouseEnter;       // the pointer begins to be over the object
    BoundEvent onMouseOver;        // every frame while the pointer is over the object
    BoundEvent onMouseDrag;        // every frame while held after being pressed on the object
    BoundEvent onMouseExit;        // the pointer stops being over the object

    void MouseUpAsButton() override { onMouseUpAsButton.Raise(); }
    void MouseDown() override { onMouseDown.Raise(); }
    void MouseUp() override { onMouseUp.Raise(); }
    void MouseEnter() override { onMouseEnter.Raise(); }
    void MouseOver() override { onMouseOver.Raise(); }
    void MouseDrag() override { onMouseDrag.Raise(); }
    void MouseExit() override { onMouseExit.Raise(); }
};

}  // namespace sf
