#pragma once
// Foot: the trigger sensor on each foot of the body. It turns every platform contact into a
// ground hit (the foot line crosses the platform, or the platform is steep) or a slide (the
// foot line lies along a platform that is not steep), and reports when a contact ends.
#include "platform/core/component.hpp"
#include "platform/core/event.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"
#include "platform/core/routine.hpp"

namespace sf {

class Foot : public Component {
public:
    // (the reporting foot, its particle spawn point, the platform)
    Event<Foot*, Transform*, Transform*> OnFootHitsGround;
    Event<> OnSlideEnds;
    Event<Foot*> OnFootHitsGroundTransform;  // fresh entries only, not repeats
    Event<Foot*, Vector3> SlideOnPlatform;    // (the reporting foot, the platform's up axis)
    Event<> OnFootExitPlatform;

    Ref<Transform> otherFoot;
    Ref<Transform> particleSpawn;

    // Unit vector from this foot to the other one; (0, 0, 0) when they coincide.
    Vector3 DirToOtherFoot() const;
    float timer() const { return _timer; }

    void TriggerEntered(Collider& other) override;
    void TriggerStays(Collider& other) override;
    void TriggerLeft(Collider& other) override;

    // Both tests are strict: |up.y| = 0.2 or |up . d| = 0.2 counts as a hit.
    static bool IsSlideOrientation(Vector3 platformUp, Vector3 dirToOtherFoot);

private:
    Routine ApplyForce(Transform* platform);
    float _timer = 0;
};

class LeftFoot : public Foot {};
class RightFoot : public Foot {};

}  // namespace sf
