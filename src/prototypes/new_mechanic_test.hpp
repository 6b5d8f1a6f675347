#pragma once
// The first prototype of the bounce mechanic, with its two companions of the leg-bounce test
// level. NewMechanicTest pushes the body off whatever it collides with, at once and with no
// cool-down, and turns it about a pivot while A or D (or the on-screen turn button on that side)
// is held (clockwise for A, the opposite sense to the later controllers). Its per-foot and whole-leg landing operations are gated by three
// bounce flags that clear themselves 0.1 s after being set; nothing in the game calls them.
#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"
#include "platform/core/routine.hpp"

namespace sf {

class Rigidbody;
class LeftButton;
class RightButton;

class NewMechanicTest : public Component {
public:
    static inline Ref<NewMechanicTest> Instance;
    static constexpr float kFlagSeconds = 0.1f;  // a bounce flag clears itself this long after a write of true

    Ref<Rigidbody> rb;
    float footPower = 0;      // impulse of a leg or foot push
    float platformPower = 0;  // impulse along the contact normal, and of a whole-leg landing
    Ref<Transform> rotationPivot;
    float rotationSpeed = 0;  // degrees per second
    Ref<Transform> rightFoot;
    Ref<Transform> leftFoot;
    Ref<Transform> leg;
    // The on-screen turn buttons (optional): held, they turn the body as A and D do.
    Ref<LeftButton> leftButton;
    Ref<RightButton> rightButton;

    // The three bounce flags. Writing true starts a routine that clears the flag 0.1 s later;
    // a second write of true starts a second one, so the first clearing still ends it.
    bool RightBounceFlag() const { return _rightBounceFlag; }
    bool LeftBounceFlag() const { return _leftBounceFlag; }
    bool PlatformBounceFlag() const { return _platformBounceFlag; }
    void SetRightBounceFlag(bool value) { WriteFlag(_rightBounceFlag, value); }
    void SetLeftBounceFlag(bool value) { WriteFlag(_leftBounceFlag, value); }
    void SetPlatformBounceFlag(bool value) { WriteFlag(_platformBounceFlag, value); }

    void OnLegsHitGround(Vector3 dir);
    void OnLeftFootHitGround(Vector3 groundNormal);
    void OnRightFootHitGround(Vector3 groundNormal);

    void SetUp() override;
    void Start() override;
    void Update() override;
    void CollisionBegins(const Collision& c) override;

    // True when the line from a contact to the leg lies within 60 degrees of the normal's line,
    // so the leg adds its push: |n . bounceDir| > 0.5.
    static bool LegPushes(Vector3 normal, Vector3 bounceDir) {
        const float d = Dot(normal, bounceDir);
        return (d < 0 ? -d : d) > 0.5f;
    }

private:
    void BounceOnGround(Vector3 dir);
    void Bounce(Vector3 bounceDir, float bouncePower);
    // A foot's push off the ground: along the normal and the foot's up in the plane of play.
    void FootPush(const Transform& foot, Vector3 groundNormal, const char* says);
    void RotateLeft();
    void RotateRight();
    void WriteFlag(bool& flag, bool value);
    Routine ClearFlag(bool* flag);

    bool _rightBounceFlag = false;
    bool _leftBounceFlag = false;
    bool _platformBounceFlag = false;
};

// On the platforms of the leg-bounce level: a collision with it does nothing.
class PlatformTest : public Component {
public:
    void CollisionBegins(const Collision&) override {}
};

// On the right foot of the leg-bounce body: writes "foot hits ground" whenever a collision of
// its object begins.
class RightFootTest : public Component {
public:
    void CollisionBegins(const Collision&) override;
};

}  // namespace sf
