#pragma once
// PlayerMechanicScene: the bounce controller of the mechanic test level, an earlier and simpler
// form of PlayerBounceManager. The A and D keys (or the on-screen turn buttons) turn the body
// about its pivot; a foot landing
// bounces it along the foot line plus either that same line or, when the reflected velocity lies
// on the other side of the platform's up axis, the foot line mirrored about it (the body then
// keeps 30 % of its speed); a slide pushes it along the platform. No boost, lift, counter or
// effects.
#include "flow/game_play_manager.hpp"
#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"
#include "platform/core/routine.hpp"
#include "player/foot.hpp"
#include "player/rotation_input.hpp"

namespace sf {

class Rigidbody;

class PlayerMechanicScene : public Component {
public:
    static constexpr float kBounceCoolDown = 0.2f;  // seconds before another landing bounces
    static constexpr float kImpulseDelay = 0.01f;   // seconds from a landing to its impulse
    static constexpr float kMirrorSpeedCut = -0.7f;  // the mirror case keeps speed + speed x this
    static constexpr int kTargetFrameRate = GameSettings::kTargetFrameRate;

    // Components
    Ref<KeyboardInput> keyboardInput;
    // The on-screen turn buttons (optional): held, they turn the body as A and D do.
    Ref<LeftButton> leftButton;
    Ref<RightButton> rightButton;
    Ref<Transform> rotationPivot;
    Ref<Rigidbody> rigidBody;
    Ref<RightFoot> rightFoot;
    Ref<LeftFoot> leftFoot;
    // Stats
    float _rotationSpeed = 0;  // degrees per second
    float slidePower = 0;      // impulse of one slide report
    float bouncePower = 0;     // scale of the bounce impulse

    void Start() override;
    void FixedUpdate() override;

    void RotateRight();
    void RotateLeft();
    void Bounce(Foot* foot, Transform* particle, Transform* platform);
    void Slide(Foot* foot, Vector3 normal);
    void ResetCanBounce() { _canBounce = true; }

    bool canBounce() const { return _canBounce; }
    Vector3 sampledVelocity() const { return _velocity; }

    // The pieces of a bounce, for one landing: cz(u, v) is the z of u x v, reflect(v, n) is
    // v - 2 (v . n) n, and the impulse is (dirToOtherFoot + e) x power with e the direction to
    // the other foot (same side) or the mirrored foot line (other side).
    static float Cz(Vector3 u, Vector3 v) { return u.x * v.y - u.y * v.x; }
    static Vector3 Reflect(Vector3 v, Vector3 n) { return v - n * (2 * Dot(v, n)); }
    static bool IsMirrorCase(Vector3 dirToOtherFoot, Vector3 velocityReflect, Vector3 normal) {
        return Cz(dirToOtherFoot, normal) * Cz(velocityReflect, normal) < 0;
    }

private:
    Routine Bounce(Vector3 dirToOtherFoot, Vector3 velocityReflect, Vector3 normal, Vector3 otherFootToThisFoot);
    Routine CanBounceTrue();

    bool _canBounce = true;
    Vector3 _velocity{};  // the body's velocity at the last fixed step
};

}  // namespace sf
