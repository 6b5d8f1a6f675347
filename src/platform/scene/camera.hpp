#pragma once
// Cameras. The main camera looks along +z at the x-y plane with an orthographic view; virtual
// cameras with integer priorities follow a target, and the camera rig on the main camera shows
// the live one (the highest priority), blending over the time content gives.
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"

namespace sf {

class DrawingSystem;

class Camera : public Component {
  public:
    float orthographicSize = 10;  // half the visible height, in world units
    Color background{0.53f, 0.81f, 0.92f, 1};

    // x, y in pixels from the bottom-left of the screen; z the distance in front of the camera.
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    float PixelsPerUnit() const;

    static Camera* Main();  // the first active camera tagged "MainCamera", else the first camera
    void SetUp() override;
};

// Listed with the drawing system, which moves it every frame.
class VirtualCamera : public Component {
  public:
    VirtualCamera();
    ~VirtualCamera() override;
    int priority = 0;
    Ref<Transform> follow;
    Vector3 offset{0, 0, -10};
    float orthographicSize = 10;
    float damping = 0;  // seconds to close most of the gap to the target; 0 follows exactly

    int Priority() const { return priority; }
    void SetPriority(int p) { priority = p; }
    // Where this camera wants to be this frame.
    Vector3 DesiredPosition() const;
    // Moves toward the desired position (the drawing system calls it after the tweens).
    void Track(float dt);
    Vector3 State() const { return position_; }

  private:
    friend class DrawingSystem;
    Vector3 position_{};
    bool placed_ = false;
    // The share of the gap closed in a frame, kept for the frame time and damping it was
    // worked out for (a steady frame rate asks for the same one every frame).
    float closeDt_ = -1, closeDamping_ = -1, closeShare_ = 0;
    DrawingSystem* listedBy_ = nullptr;
};

// On the main camera: moves it after the live virtual camera. Listed with the drawing system,
// which has it follow every frame.
class CameraRig : public Component {
  public:
    CameraRig();
    ~CameraRig() override;
    float blendSeconds = 0.8f;  // 0 cuts

    VirtualCamera* Live() const { return live_.Get(); }
    // Shows the highest-priority camera of `cameras` (the drawing system calls it every frame,
    // after the virtual cameras have tracked their targets).
    void Follow(const std::vector<VirtualCamera*>& cameras, float dt);
    void Start() override;

  private:
    friend class DrawingSystem;
    ComponentMemo<Camera> camera_;  // the Camera on the rig's object
    Ref<VirtualCamera> live_, from_;
    float blend_ = 1;
    Vector3 fromPos_{};
    float fromSize_ = 10;
    DrawingSystem* listedBy_ = nullptr;
};

}  // namespace sf
