/*
 * Turns held keys and pointer presses into events, and turns one object from the key events. The
 * buttons latch a press between PointerDown and PointerUp, and UpdateSelected raises the hold
 * event from that latch. HandleRotation listens to the keys alone, so the on-screen buttons do not
 * move it.
 */
#include "player/rotation_input.hpp"

#include "platform/core/game_object.hpp"
#include "platform/core/input.hpp"
#include "platform/content/reflect.hpp"
#include "platform/core/time.hpp"

namespace sf {

void KeyboardInput::Update() {
    // Two separate tests: with both keys held, both events go out in the same frame, the right one
    // first.
    if (Input::GetKey(Key::D)) OnRotateRight.Raise();
    if (Input::GetKey(Key::A)) OnRotateLeft.Raise();
}

void _Button::PointerDown(const PointerEvent&) {
    _isPressed = true;
    OnButtonDown.Raise();
}

void _Button::PointerUp(const PointerEvent&) {
    _isPressed = false;
    OnButtonUp.Raise();
}

void LeftButton::UpdateSelected() {
    if (_isPressed) OnLeftButtonHold.Raise();
}

void RightButton::UpdateSelected() {
    if (_isPressed) OnRightButtonHold.Raise();
}

void TutorialButton::PointerDown(const PointerEvent&) { OnButtonDown.Raise(); }

void HandleRotation::Start() {
    keyboardInput->OnRotateLeft.Add(this, &HandleRotation::RotateLeft);
    keyboardInput->OnRotateRight.Add(this, &HandleRotation::RotateRight);
}

// Each event turns the object by one fixed step's worth: at 90 degrees per second and a step of
// 0.02 s, 1.8 degrees.
void HandleRotation::RotateRight() { transform().RotateLocal({0, 0, 1}, rotationSpeed * Time::FixedDeltaTime()); }
void HandleRotation::RotateLeft() { transform().RotateLocal({0, 0, -1}, rotationSpeed * Time::FixedDeltaTime()); }

SF_REGISTER(KeyboardInput) {}
SF_REGISTER(_Button) {}
SF_REGISTER(LeftButton) { t.Base<_Button>(); }
SF_REGISTER(RightButton) { t.Base<_Button>(); }
SF_REGISTER(TutorialButton) {}
SF_REGISTER(HandleRotation) {
    t.Required("keyboardInput", &HandleRotation::keyboardInput).Field("rotationSpeed", &HandleRotation::rotationSpeed);
}

}  // namespace sf
