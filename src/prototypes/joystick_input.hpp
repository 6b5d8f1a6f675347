#pragma once
// Camera-relative joystick input: JoystickInput turns the on-screen joystick's deflection into a
// movement direction in world space, relative to the main camera, and hands it every frame to
// the OnPlayerInput event of the PlayerInput on the same object. The bounce game itself does not
// consume it.
#include <cstdint>

#include "platform/core/component.hpp"
#include "platform/core/event.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"

namespace sf {

class Camera;
class Joystick;
class LoadContext;
class ContentNode;

class PlayerInput : public Component {
public:
    enum class InputType : std::int32_t { Joystick = 0, Swipe = 1 };
    using GetDir = Event<Vector3>;  // one argument: the direction

    InputType currentInputType = InputType::Joystick;  // nothing reads it
    GetDir OnPlayerInput;
};
void ReadContent(const ContentNode& n, LoadContext& ctx, PlayerInput::InputType& out);  // "Joystick", "Swipe"

class JoystickInput : public Component {
public:
    Ref<PlayerInput> playerInput;  // on the same object, found at start
    Ref<Joystick> joystick;        // the first in the level, inactive ones included
    Ref<Camera> mainCamera;        // from FxService at start
    Vector3 currentInput{};
    Ref<Transform> cameraTransform;

    void Start() override;
    void Update() override;

    float GetJoyStickMagnitude() const { return currentInput.Length(); }
    // True when start chose the reading for a camera turned about the world up axis.
    bool ReadsRotatedCamera() const { return readFromJoystickAction == &JoystickInput::GetRotatedCameraInput; }

    // A rotation's yaw: its turn about the world up axis as an Euler angle, in degrees (turns
    // about z, then x, then y; the forward axis's heading, or the right axis's when forward is
    // vertical).
    static float YawDegrees(Quaternion rotation);

private:
    void GetNormalCameraInput();
    void GetRotatedCameraInput();

    void (JoystickInput::*readFromJoystickAction)() = nullptr;
};

}  // namespace sf
