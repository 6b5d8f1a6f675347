/*
 * Animates transforms over time: moves, scales, turns and scale punches. The Tween functions pass
 * requests to the current runtime's TweenSystem, where Start records the starting pose and queues
 * the tween. LateFrame advances the queue and lets Apply compute each pose afresh from that start,
 * so rounding errors do not build up. Tweens leave the queue when they finish, are cancelled or
 * lose their target.
 */
#include "platform/scene/tween.hpp"

#include <tweeny/easing.h>

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.hpp"

namespace sf {

namespace {
std::unique_ptr<RuntimeSystem> MakeTweens(Runtime& rt) {
    return std::make_unique<TweenSystem>(rt);
}
// Registration happens as a side effect of initialising this constant; its value is not read.
[[maybe_unused]] const bool kRegistered = RegisterRuntimeSystem(280, &MakeTweens);
constexpr float kPi = 3.14159265358979323846f;
}  // namespace

// Time is clamped to 0..1 but the result is not: OutBack and OutElastic go past 1 on the way, and
// Lerp receives that value.
float Evaluate(Ease ease, float t) {
    using E = tweeny::easing;
    t = Clamp01(t);
    switch (ease) {
        case Ease::Linear:
            return E::linear.run(t, 0.f, 1.f);
        case Ease::InQuad:
            return E::quadraticIn.run(t, 0.f, 1.f);
        case Ease::OutQuad:
            return E::quadraticOut.run(t, 0.f, 1.f);
        case Ease::InOutQuad:
            return E::quadraticInOut.run(t, 0.f, 1.f);
        case Ease::InCubic:
            return E::cubicIn.run(t, 0.f, 1.f);
        case Ease::OutCubic:
            return E::cubicOut.run(t, 0.f, 1.f);
        case Ease::InOutCubic:
            return E::cubicInOut.run(t, 0.f, 1.f);
        case Ease::InSine:
            return E::sinusoidalIn.run(t, 0.f, 1.f);
        case Ease::OutSine:
            return E::sinusoidalOut.run(t, 0.f, 1.f);
        case Ease::InOutSine:
            return E::sinusoidalInOut.run(t, 0.f, 1.f);
        case Ease::OutBack:
            return E::backOut.run(t, 0.f, 1.f);
        case Ease::OutElastic:
            return E::elasticOut.run(t, 0.f, 1.f);
        case Ease::OutBounce:
            return E::bounceOut.run(t, 0.f, 1.f);
    }
    // Reached just for a value outside the enumerators, which then behaves as linear.
    return t;
}

TweenSystem::TweenSystem(Runtime&) {
    // Room to start with, not a limit; the queue can grow past it.
    tweens_.reserve(256);
}

TweenSystem* TweenSystem::Current() {
    Runtime* rt = Runtime::Current();
    return rt ? rt->FindSystem<TweenSystem>() : nullptr;
}

// The starting pose is read now, not at the first frame. For Rotate, `to` holds the axis and
// `degrees` the angle.
TweenId TweenSystem::Start(Kind kind, Transform& t, Vector3 to, float degrees, float seconds,
                           Ease ease) {
    LiveTween tw{};
    tw.id = nextId_++;
    // When the counter comes round to 0, that id is passed over.
    if (nextId_ == 0) nextId_ = 1;
    tw.kind = kind;
    tw.ease = ease;
    tw.target = &t;
    // Moves work on the world position, scales and punches on the local scale. Rotate uses
    // fromRotation instead.
    tw.from = kind == Kind::Move ? t.position() : t.localScale();
    tw.fromRotation = t.rotation();
    tw.to = to;
    tw.degrees = degrees;
    tw.seconds = seconds;
    tw.elapsed = 0;
    // Also true for NaN. Setting elapsed and seconds both to 1 makes Apply see a finished tween
    // without dividing by zero. It is never queued, so IsRunning is false for its id.
    if (!(seconds > 0)) {
        // No duration: the end state at once.
        tw.elapsed = 1;
        tw.seconds = 1;
        Apply(tw);
        return tw.id;
    }
    tweens_.push_back(tw);
    return tw.id;
}

// Returns whether the tween has more to do; a target that is gone ends it.
bool TweenSystem::Apply(LiveTween& tw) {
    Transform* t = tw.target.Get();
    if (!t) return false;
    // The last frame of a duration may fall a rounding error short of it.
    const float f = tw.elapsed >= tw.seconds * (1.f - 1e-5f) ? 1.f : tw.elapsed / tw.seconds;
    // Moving from 0 to 10 over 2 seconds with InQuad: after 0.5 seconds f is 0.25, e is 0.0625 and
    // the position 0.625.
    const float e = Evaluate(tw.ease, f);
    switch (tw.kind) {
        case Kind::Move:
            // At the end `to` is used directly, so the final value is exact whatever the easing
            // returns.
            t->SetPosition(f >= 1 ? tw.to : Lerp(tw.from, tw.to, e));
            break;
        case Kind::Scale:
            t->SetLocalScale(f >= 1 ? tw.to : Lerp(tw.from, tw.to, e));
            break;
        case Kind::Rotate:
            // The whole turn so far is applied to the starting rotation, not added to the last
            // frame's.
            t->SetRotation(
                (Quaternion::AngleAxis(tw.degrees * (f >= 1 ? 1.f : e), tw.to) * tw.fromRotation)
                    .Normalized());
            break;
        case Kind::Punch: {
            // Out to the size at the middle of the eased time and back: exactly the start at the
            // end.
            const float k = f >= 1 ? 0.f : std::sin(kPi * e);
            // At e = 0.5 the sine is 1 and the scale is `to`. The sine of a rounded pi is not
            // exactly 0, hence the separate case for the end.
            t->SetLocalScale(Lerp(tw.from, tw.to, k));
            break;
        }
    }
    return f < 1;
}

void TweenSystem::LateFrame(float dt) {
    if (tweens_.empty()) return;
    // Tweens started by a tween's effects join the next frame.
    const std::size_t count = tweens_.size();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
        LiveTween& tw = tweens_[i];
        tw.elapsed += std::max(0.f, dt);
        // With no time passing the pose is not written, but a tween whose target is gone is still
        // dropped.
        const bool more = dt > 0 ? Apply(tw) : static_cast<bool>(tw.target);
        if (more) {
            // Closes gaps while keeping the order: if the second of three tweens ends, the third
            // moves into its slot.
            if (kept != i) tweens_[kept] = std::move(tweens_[i]);
            ++kept;
        }
    }
    // Move any tweens added during the pass down behind the kept ones.
    for (std::size_t i = count; i < tweens_.size(); ++i) tweens_[kept++] = std::move(tweens_[i]);
    tweens_.resize(kept);
}

// Stops tweens where they are: the end state is not applied, so a punch cancelled halfway leaves
// the object enlarged or shrunk. Entries whose target is gone are not counted; LateFrame clears
// them.
int TweenSystem::Cancel(const GameObject& obj) {
    int n = 0;
    std::erase_if(tweens_, [&](const LiveTween& tw) {
        Transform* t = tw.target.Get();
        bool match = t && &t->gameObject() == &obj;
        n += match ? 1 : 0;
        return match;
    });
    return n;
}

// False for ids that finished, were cancelled or ended at once, and for a queued tween whose
// target is gone.
bool TweenSystem::IsRunning(TweenId id) const {
    for (const LiveTween& tw : tweens_)
        if (tw.id == id) return static_cast<bool>(tw.target);
    return false;
}

int TweenSystem::RunningOn(const GameObject& obj) const {
    int n = 0;
    for (const LiveTween& tw : tweens_) {
        Transform* t = tw.target.Get();
        n += (t && &t->gameObject() == &obj) ? 1 : 0;
    }
    return n;
}

namespace {
// Needs a current runtime that holds a TweenSystem, so the Tween functions below must not be
// called without one.
TweenSystem& Sys() {
    return *TweenSystem::Current();
}
}  // namespace

TweenId Tween::Move(Transform& t, Vector3 p, float s, Ease e) {
    return Sys().Start(TweenSystem::Kind::Move, t, p, 0, s, e);
}
// `v` is the final local scale itself, not a factor on the present one.
TweenId Tween::Scale(Transform& t, Vector3 v, float s, Ease e) {
    return Sys().Start(TweenSystem::Kind::Scale, t, v, 0, s, e);
}
TweenId Tween::Rotate(Transform& t, Vector3 axis, float degrees, float s, Ease e) {
    // The axis may have any length but zero, since it is normalised here.
    return Sys().Start(TweenSystem::Kind::Rotate, t, Normalize(axis), degrees, s, e);
}
// `v` is the scale at the peak; the object returns to the scale it had at the start.
TweenId Tween::PunchScale(Transform& t, Vector3 v, float s, Ease e) {
    return Sys().Start(TweenSystem::Kind::Punch, t, v, 0, s, e);
}
int Tween::Cancel(const GameObject& obj) {
    return Sys().Cancel(obj);
}
bool Tween::IsRunning(TweenId id) {
    return Sys().IsRunning(id);
}
int Tween::RunningOn(const GameObject& obj) {
    return Sys().RunningOn(obj);
}

}  // namespace sf
