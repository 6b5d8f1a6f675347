#pragma once
// Tweens: an object's transform moved, scaled or turned over a duration of game time, eased
// (out-quad unless told otherwise; the curves are tweeny's). Tweens advance in the late-frame
// phase, after every LateUpdate, and stand still while the time scale is 0. A tween whose
// object has been destroyed ends quietly; cancelling leaves the object where the tween left it.
//
//   Tween::Move(t, finish, 0.3f);
//   Tween::Scale(t, {0, 0, 0}, 0.3f);
//   Tween::Rotate(t, {0, 1, 0}, -360, 1.f);
//   Tween::PunchScale(t, {1.1f, 1.1f, 1.1f}, 0.2f);   // out to that size and back
//   Tween::Cancel(obj);
//
// Running tweens live in a pool sized up front: starting and advancing them allocates nothing
// in steady play.
#include <cstdint>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/core/object.hpp"
#include "platform/runtime/runtime.hpp"

namespace sf {

class Transform;
class GameObject;

enum class Ease : std::uint8_t {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    OutBack,
    OutElastic,
    OutBounce,
};
// The eased fraction of the way at fraction t (0..1) of the time.
float Evaluate(Ease ease, float t);

using TweenId = std::uint32_t;  // 0 is never a tween

class Tween {
  public:
    // To a world position.
    static TweenId Move(Transform& t, Vector3 worldPosition, float seconds,
                        Ease ease = Ease::OutQuad);
    // To a local scale.
    static TweenId Scale(Transform& t, Vector3 localScale, float seconds,
                         Ease ease = Ease::OutQuad);
    // By `degrees` about a world axis through the object's own position.
    static TweenId Rotate(Transform& t, Vector3 axis, float degrees, float seconds,
                          Ease ease = Ease::OutQuad);
    // Springs the local scale out toward `size` and settles it back where it began.
    static TweenId PunchScale(Transform& t, Vector3 size, float seconds, Ease ease = Ease::OutQuad);
    // Cancels every tween of the object; returns how many there were.
    static int Cancel(const GameObject& obj);
    static bool IsRunning(TweenId id);
    static int RunningOn(const GameObject& obj);
};

class TweenSystem : public RuntimeSystem {
  public:
    explicit TweenSystem(Runtime& rt);
    void LateFrame(float dt) override;
    static TweenSystem* Current();

    enum class Kind : std::uint8_t { Move, Scale, Rotate, Punch };
    TweenId Start(Kind kind, Transform& t, Vector3 to, float degrees, float seconds, Ease ease);
    int Cancel(const GameObject& obj);
    bool IsRunning(TweenId id) const;
    int RunningOn(const GameObject& obj) const;
    std::size_t Running() const { return tweens_.size(); }

  private:
    struct LiveTween {
        TweenId id;
        Kind kind;
        Ease ease;
        Ref<Transform> target;
        Vector3 from, to;
        Quaternion fromRotation;
        float degrees, seconds, elapsed;
    };
    // Applies the tween at its current time; false when it has ended.
    static bool Apply(LiveTween& tw);

    std::vector<LiveTween> tweens_;
    TweenId nextId_ = 1;
};

}  // namespace sf
