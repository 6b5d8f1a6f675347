/*
 * Reads the joystick each frame, turns its two axes into a world direction and raises it on the
 * PlayerInput beside it. Start finds the parts and picks one of two reading methods through a
 * member pointer, which Update then calls. Until that pointer is set nothing is raised.
 */
#include "prototypes/joystick_input.hpp"

#include <cmath>

#include "flow/services.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/content/reflect.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/scene/camera.hpp"
#include "platform/scene/choice.hpp"
#include "platform/scene/ui.hpp"

namespace sf {

void ReadContent(const ContentNode& n, LoadContext& ctx, PlayerInput::InputType& out) {
    ReadChoice(n, ctx, out, {"Joystick", "Swipe"});
}

// Takes the heading from the forward axis, so a forward of (1, 0, 0) gives 90 degrees. When
// forward is vertical its x and z vanish and hold no heading, so the right axis is used: looking
// straight down with right at (1, 0, 0) gives 0.
float JoystickInput::YawDegrees(Quaternion rotation) {
    const Vector3 f = rotation * Vector3{0, 0, 1};
    if (f.x * f.x + f.z * f.z > 1e-12f) return Atan2(f.x, f.z) * kRadToDeg;
    const Vector3 r = rotation * Vector3{1, 0, 0};
    return Atan2(-r.z, r.x) * kRadToDeg;
}

void JoystickInput::Start() {
    joystick = CurrentWorld().FindComponent<Joystick>(true);
    if (FxService* fx = FxService::Instance.Get()) mainCamera = fx->mainCamera;
    playerInput = gameObject().GetComponent<PlayerInput>();
    // Returning here leaves readFromJoystickAction null, which keeps Update from using the missing
    // parts.
    if (!joystick || !mainCamera || !playerInput) {
        Log::Error(std::string("JoystickInput on '") + gameObject().name() + "': " +
                   (!joystick       ? "the scene has no Joystick"
                    : !mainCamera   ? "no main camera: the scene needs an FxService and a camera with a CameraRig"
                                    : "its object has no PlayerInput"));
        return;
    }
    cameraTransform = &mainCamera->transform();
    // Chosen once: later turns of the camera do not change it.
    readFromJoystickAction = YawDegrees(cameraTransform->rotation()) == 0 ? &JoystickInput::GetNormalCameraInput
                                                                          : &JoystickInput::GetRotatedCameraInput;
}

void JoystickInput::Update() {
    if (!readFromJoystickAction) return;
    (this->*readFromJoystickAction)();
    playerInput->OnPlayerInput.Raise(currentInput);
}

void JoystickInput::GetNormalCameraInput() {
    // At zero yaw the joystick axes map straight to world x and z, whatever the camera's pitch.
    currentInput = Vector3{1, 0, 0} * joystick->Horizontal() + Vector3{0, 0, 1} * joystick->Vertical();
}

void JoystickInput::GetRotatedCameraInput() {
    const Vector3 r = cameraTransform->right();
    const Vector3 f = cameraTransform->forward();
    // Onto the plane normal to the world up axis, not renormalised.
    const Vector3 rFlat{r.x, 0, r.z}, fFlat{f.x, 0, f.z};
    // The flattened forward is shorter when the camera is pitched: at 60 degrees down its length
    // is 0.5, so a full vertical deflection gives a direction of length 0.5.
    currentInput = rFlat * joystick->Horizontal() + fFlat * joystick->Vertical();
}

SF_REGISTER(PlayerInput) { t.Field("currentInputType", &PlayerInput::currentInputType); }
SF_REGISTER(JoystickInput) {}

}  // namespace sf
