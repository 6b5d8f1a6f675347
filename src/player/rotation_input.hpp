#pragma once
// Rotation input: the two hold buttons in the bottom corners, the A and D keys, the tap target
// that starts play, and a small stand-alone turner driven by the keys.
#include "platform/core/component.hpp"
#include "platform/core/event.hpp"
#include "platform/core/object.hpp"

namespace sf {

// Raises OnRotateRight while D is held and OnRotateLeft while A is held, once per frame each.
class KeyboardInput : public Component {
public:
    Event<> OnRotateRight;
    Event<> OnRotateLeft;
    void Update() override;
};

// The base of the hold buttons: pressed from a pointer press on it until that pointer's release.
// A pressed button is the UI's selected element, so it receives UpdateSelected every frame.
class _Button : public Component {
public:
    Event<> OnButtonUp;
    Event<> OnButtonDown;
    bool IsPressed() const { return _isPressed; }

    void PointerDown(const PointerEvent& e) override;
    void PointerUp(const PointerEvent& e) override;
    void UpdateSelected() override = 0;

protected:
    bool _isPressed = false;
};

class LeftButton : public _Button {
public:
    Event<> OnLeftButtonHold;
    void UpdateSelected() override;
};

class RightButton : public _Button {
public:
    Event<> OnRightButtonHold;
    void UpdateSelected() override;
};

// The home screen's tap target: raises OnButtonDown on every press.
class TutorialButton : public Component {
public:
    Event<> OnButtonDown;
    void PointerDown(const PointerEvent& e) override;
};

// Turns its own object about its own forward axis while A or D is held.
class HandleRotation : public Component {
public:
    Ref<KeyboardInput> keyboardInput;
    float rotationSpeed = 0;  // degrees per second

    void Start() override;
    void RotateRight();
    void RotateLeft();
};

}  // namespace sf
