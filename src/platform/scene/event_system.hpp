#pragma once
// The UI event system: turns the frame's pointers (mouse and touches) into notifications on UI
// elements, in the frame's pointer phase.
//
// - Pointer down goes to the topmost raycast target under the pointer (hierarchy order within
//   a canvas, canvases by sortOrder); that element becomes the selected one.
// - Pointer up goes to the element that received the press, wherever the pointer is now; a
//   release over that same element is also a click (Button raises onClick).
// - Enter and exit follow a pressed pointer from element to element; a drag receiver (the
//   joystick) hears every move of the pointer that pressed it.
// - Every frame, before this frame's pointers are handled, each selected element receives
//   UpdateSelected: the element pressed last, and every element held by a pointer that is still
//   down, so two touches hold two buttons at once. A press on no element clears the selection.
// Notifications go to every live component of the element's object.
#include <array>
#include <vector>

#include "platform/core/input.hpp"
#include "platform/core/object.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/scene/ui.hpp"

namespace sf {

class UiEventSystem : public RuntimeSystem {
  public:
    explicit UiEventSystem(Runtime& rt);
    void PointerPhase() override;
    void SceneLoaded() override;

    // The topmost UI element under a screen point that takes pointers, or null.
    GameObject* Raycast(float x, float y);
    // The element pressed last (null after a press on nothing).
    GameObject* Selected() const { return selected_.Get(); }
    // The element that pointer `id` holds down, or null.
    GameObject* PressedBy(int pointerId) const;

    static UiEventSystem* Current();

  private:
    struct Slot {
        int id = -1;
        Ref<GameObject> pressed, over;
        Vector3 pressPosition{}, last{};
    };
    Slot* SlotFor(int id);
    void SendUpdateSelected();

    Runtime& rt_;
    std::array<Slot, InputState::kMaxPointers> slots_{};
    Ref<GameObject> selected_;
    std::vector<GameObject*> targets_;  // reused scratch: selected elements of this frame
};

// Pointer notifications on colliders (MouseDown, MouseUp, MouseUpAsButton, MouseEnter,
// MouseOver, MouseDrag, MouseExit), as a phone gives them: one pointer, the first to go down
// (the mouse or the first touch), is followed until it lifts. Its screen point is turned into a
// world point through the main camera and the colliders of both physics families that contain
// it (triggers included) are found; the one nearest the camera is the one under the pointer.
//
// - The press goes to the collider under the pointer (MouseDown) and that collider is held.
// - While the pointer is down: entering a collider sends MouseEnter, every frame over it sends
//   MouseOver, leaving it sends MouseExit; the held collider hears MouseDrag on every frame
//   after the press.
// - The release sends MouseUp to the held collider wherever the pointer is, and MouseUpAsButton
//   too when it lifts over that same collider; the pointer then leaves (MouseExit).
// UI elements do not stop these: a tap on a button over a collider reaches both.
// Notifications go to every live component of the collider's object.
class ColliderPointerSystem : public RuntimeSystem {
  public:
    explicit ColliderPointerSystem(Runtime& rt) : rt_(rt) {}
    void PointerPhase() override;
    void SceneLoaded() override;

    // The object of the collider under a screen point, or null.
    GameObject* Raycast(float x, float y);

  private:
    Runtime& rt_;
    int pointer_ = -1;  // the followed pointer, -1 for none
    Ref<GameObject> over_, pressed_;
};

}  // namespace sf
