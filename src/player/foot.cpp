/*
 * Sorts a foot's trigger contacts into hits and slides by the angle between the platform's up axis
 * and the line joining the feet, and leaves the reaction to listeners. A fresh hit is raised at
 * once, while a lasting one is raised again through ApplyForce each time _timer fills up.
 */
#include "player/foot.hpp"

#include <cmath>

#include "platform/core/game_object.hpp"
#include "platform/content/reflect.hpp"
#include "platform/core/time.hpp"
#include "platform/scene/physics.hpp"

namespace sf {

Vector3 Foot::DirToOtherFoot() const { return Normalize(otherFoot->position() - transform().position()); }

// With up (0, 1, 0), a foot line of (1, 0, 0) gives a dot of 0, a slide; (0, 1, 0) gives 1, a hit.
bool Foot::IsSlideOrientation(Vector3 up, Vector3 d) { return std::fabs(up.y) > 0.2f && std::fabs(Dot(up, d)) < 0.2f; }

void Foot::TriggerEntered(Collider& other) {
    Transform* platform = &other.transform();
    if (IsSlideOrientation(platform->up(), DirToOtherFoot())) return;
    OnSlideEnds.Raise();
    OnFootHitsGround.Raise(this, particleSpawn.Get(), platform);
    OnFootHitsGroundTransform.Raise(this);
    _timer = 0;
}

void Foot::TriggerStays(Collider& other) {
    Transform* platform = &other.transform();
    const Vector3 up = platform->up();
    if (IsSlideOrientation(up, DirToOtherFoot())) {
        // The orientation test takes fabs, so a platform facing down (up.y = -1) gets here too; it
        // raises nothing and leaves _timer alone.
        if (up.y > 0.2f) {
            SlideOnPlatform.Raise(this, up);
            _timer = 0;
        }
        return;
    }
    OnSlideEnds.Raise();
    _timer += Time::DeltaTime();
    // Single-precision sum against the double 0.2: at a 0.02 s step the eleventh stay repeats.
    if (static_cast<double>(_timer) >= 0.2) {
        StartRoutine(ApplyForce(platform));
        _timer = 0;
    }
}

void Foot::TriggerLeft(Collider&) {
    OnSlideEnds.Raise();
    OnFootExitPlatform.Raise();
    _timer = 0;
}

Routine Foot::ApplyForce(Transform* platform) {
    Ref<Transform> target = platform;
    co_await WaitFixedStep{};
    OnFootHitsGround.Raise(this, particleSpawn.Get(), target.Get());
}

SF_REGISTER(Foot) { t.Required("otherFoot", &Foot::otherFoot).Required("particleSpawn", &Foot::particleSpawn); }
SF_REGISTER(LeftFoot) { t.Base<Foot>(); }
SF_REGISTER(RightFoot) { t.Base<Foot>(); }

}  // namespace sf
