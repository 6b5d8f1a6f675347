// Tweens: move, scale, turn and punch over game time, with out-quad easing by default.
#include "platform/scene/tween.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/game_object.hpp"
#include "platform/core/time.hpp"
#include "support/game_fixture.hpp"

namespace sf::test {
namespace {

// Runs tweens through whole frames of a game runtime and checks the transform they write, along
// with the easing curves beneath them. Every tween test builds its own fixture, starts tweens
// through the static Tween calls, steps time with Frames and then reads the transform or asks
// about the returned id. Nothing is driven by a real clock, so progress is frames times step: four
// frames of 0.05 s finish a 0.2 s tween.
constexpr float kDt = 0.05f;

// The member order matters: t is bound through obj, so obj has to be declared first, and both need
// the runtime from the base class.
struct TweenFixture : GameFixture {
    GameObject* obj = rt.world().CreateObject("coin");
    Transform& t = obj->transform();
};

// For values in mid-flight, where rounding is expected. Most end values are compared with
// EXPECT_EQ instead, because a finished tween has to land on its target exactly.
void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-4f, const char* what = "") {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

TEST(Easing, CurvesStartAtZeroEndAtOneAndOutQuadLeadsLinear) {
    const Ease all[] = {Ease::Linear,   Ease::InQuad,    Ease::OutQuad,    Ease::InOutQuad,
                        Ease::InCubic,  Ease::OutCubic,  Ease::InOutCubic, Ease::InSine,
                        Ease::OutSine,  Ease::InOutSine, Ease::OutBack,    Ease::OutElastic,
                        Ease::OutBounce};
    for (Ease e : all) {
        EXPECT_NEAR(Evaluate(e, 0), 0, 1e-5f) << static_cast<int>(e);
        EXPECT_NEAR(Evaluate(e, 1), 1, 1e-5f) << static_cast<int>(e);
        EXPECT_NEAR(Evaluate(e, 2), 1, 1e-5f) << "past the end holds the end";
    }
    // Out-quad at half time is 1 - 0.5 * 0.5 = 0.75 and in-quad is 0.5 * 0.5 = 0.25, so swapping
    // the two curves would show here.
    EXPECT_FLOAT_EQ(Evaluate(Ease::OutQuad, 0.5f), 0.75f);
    EXPECT_FLOAT_EQ(Evaluate(Ease::InQuad, 0.5f), 0.25f);
    EXPECT_FLOAT_EQ(Evaluate(Ease::Linear, 0.3f), 0.3f);
}

TEST(TweenMove, ReachesTheWorldPositionExactlyWhenTheDurationEnds) {
    TweenFixture f;
    Transform* parent = &f.rt.world().CreateObject("parent")->transform();
    parent->SetPosition({10, 0, 0});
    f.t.SetParent(parent, false);  // the target is a world position, whatever the parent
    f.t.SetLocalPosition({0, 0, 0});
    TweenId id = Tween::Move(f.t, {20, 4, 0}, 0.2f);
    f.Frames(2, kDt);  // half the time: out-quad has gone three quarters of the way
    // The object starts at world x 10, its parent's position. Three quarters of the way to (20, 4)
    // is 10 + 0.75 * 10 = 17.5 and 0.75 * 4 = 3. Reading the target as a local position would give
    // other numbers.
    ExpectNear(f.t.position(), {17.5f, 3, 0});
    EXPECT_TRUE(Tween::IsRunning(id));
    f.Frames(2, kDt);
    EXPECT_EQ(f.t.position(), (Vector3{20, 4, 0}));
    EXPECT_FALSE(Tween::IsRunning(id));
    // Further frames must leave the position alone once the tween has ended.
    f.Frames(3, kDt);
    EXPECT_EQ(f.t.position(), (Vector3{20, 4, 0}));
}

TEST(TweenScale, ShrinksToNothingWithTheChosenEasing) {
    TweenFixture f;
    f.t.SetLocalScale({2, 2, 2});
    Tween::Scale(f.t, {0, 0, 0}, 0.5f, Ease::Linear);
    f.Frames(5, kDt);
    // Five frames are 0.25 s of 0.5 s, so a linear tween from 2 to 0 stands at 1.
    ExpectNear(f.t.localScale(), {1, 1, 1});
    f.Frames(5, kDt);
    EXPECT_EQ(f.t.localScale(), (Vector3{0, 0, 0}));
}

TEST(TweenRotate, TurnsAboutTheAxisByTheAngleAndEndsThere) {
    TweenFixture f;
    f.t.SetRotation(Quaternion::AngleAxis(30, {0, 0, 1}));
    Tween::Rotate(f.t, {0, 1, 0}, -360, 1.f, Ease::Linear);
    f.Frames(5, kDt);  // a quarter: -90 degrees about y carries x to +z
    // The turn is multiplied in front of the starting rotation, so it goes about the fixed y axis
    // and not the object's own tilted one. Checking a quarter of the way also proves that -360 is
    // really travelled, since its end looks the same as its start.
    ExpectNear(f.t.rotation() * Vector3{1, 0, 0},
               Quaternion::AngleAxis(-90, {0, 1, 0}) *
                   (Quaternion::AngleAxis(30, {0, 0, 1}) * Vector3{1, 0, 0}));
    f.Frames(15, kDt);
    // The full turn brings the object back to its 30 degree start. A direction is compared because
    // a quaternion and its negative describe the same rotation.
    ExpectNear(f.t.right(), Quaternion::AngleAxis(30, {0, 0, 1}) * Vector3{1, 0, 0});
}

TEST(TweenPunch, SpringsOutTowardTheSizeAndSettlesWhereItBegan) {
    TweenFixture f;
    f.t.SetLocalScale({1, 1, 1});
    Tween::PunchScale(f.t, {1.1f, 1.1f, 1.1f}, 0.2f);
    float peak = 1;
    for (int i = 0; i < 4; ++i) {
        f.Frames(1, kDt);
        peak = std::max(peak, f.t.localScale().x);
        // Four frames fill the 0.2 s. The first three must show a scale above the start, while the
        // fourth ends the punch and is left out here, as the scale is back at 1 by then.
        if (i < 3) {
            EXPECT_GT(f.t.localScale().x, 1.f) << "frame " << i;
        }
    }
    EXPECT_GT(peak, 1.05f);
    EXPECT_LE(peak, 1.1f + 1e-5f);
    EXPECT_EQ(f.t.localScale(), (Vector3{1, 1, 1}));
}

TEST(TweenCancel, CancellingStopsEveryTweenOfTheObjectWhereItIs) {
    TweenFixture f;
    GameObject* other = f.rt.world().CreateObject("other");
    Tween::Move(f.t, {10, 0, 0}, 1.f, Ease::Linear);
    Tween::Scale(f.t, {3, 3, 3}, 1.f, Ease::Linear);
    Tween::Move(other->transform(), {10, 0, 0}, 1.f, Ease::Linear);
    f.Frames(2, kDt);
    EXPECT_EQ(Tween::RunningOn(*f.obj), 2);
    EXPECT_EQ(Tween::Cancel(*f.obj), 2);
    const Vector3 at = f.t.position(), scale = f.t.localScale();
    f.Frames(4, kDt);
    EXPECT_EQ(f.t.position(), at);
    EXPECT_EQ(f.t.localScale(), scale);
    // The other object has had all six frames, 0.3 s of 1 s, so it is at x 3.
    EXPECT_NEAR(other->transform().position().x, 3.f, 1e-4f);  // other objects' tweens go on
}

// The second punch must take the scale it finds, mid, as its resting value, not the 1 the object
// had before the first punch. Five frames are 0.25 s, past the 0.2 s duration.
TEST(TweenCancel, APunchStartedAfterACancelSettlesAtTheScaleOfThatMoment) {
    TweenFixture f;
    Tween::PunchScale(f.t, {1.1f, 1.1f, 1.1f}, 0.2f);
    f.Frames(1, kDt);
    const float mid = f.t.localScale().x;
    ASSERT_GT(mid, 1.f);
    Tween::Cancel(*f.obj);
    Tween::PunchScale(f.t, {mid + 0.1f, mid + 0.1f, mid + 0.1f}, 0.2f);
    f.Frames(5, kDt);
    EXPECT_FLOAT_EQ(f.t.localScale().x, mid);
}

TEST(TweenTime, StandsStillWhileTheTimeScaleIsZero) {
    TweenFixture f;
    Tween::Move(f.t, {10, 0, 0}, 0.2f, Ease::Linear);
    f.Frames(1, kDt);
    Time::SetTimeScale(0);
    f.Frames(10, kDt);
    // One frame covers 0.05 of 0.2 s, giving x 2.5, and the ten frames at time scale zero add
    // nothing.
    EXPECT_NEAR(f.t.position().x, 2.5f, 1e-4f);
    Time::SetTimeScale(2);  // twice as fast: 0.1 s of game time per frame
    f.Frames(1, kDt);
    // One doubled frame brings the total to 0.15 of 0.2 s, hence 7.5.
    EXPECT_NEAR(f.t.position().x, 7.5f, 1e-4f);
}

TEST(TweenTime, ATweenOfADestroyedObjectEndsQuietly) {
    TweenFixture f;
    TweenId id = Tween::Move(f.t, {10, 0, 0}, 0.2f);
    Destroy(f.obj);
    f.Frames(2, kDt);
    EXPECT_FALSE(Tween::IsRunning(id));
    // The system must let go of the tween itself, not just report its id as finished.
    EXPECT_EQ(f.rt.FindSystem<TweenSystem>()->Running(), 0u);
}

TEST(TweenTime, NoDurationSetsTheEndAtOnce) {
    TweenFixture f;
    const float durations[] = {0.f, -1.f};
    for (float d : durations) {
        // Put back to zero each round, so that the negative duration has to set the end itself. No
        // frame is run: the move is complete when the call returns.
        f.t.SetPosition({0, 0, 0});
        TweenId id = Tween::Move(f.t, {5, 5, 0}, d);
        EXPECT_EQ(f.t.position(), (Vector3{5, 5, 0})) << d;
        EXPECT_FALSE(Tween::IsRunning(id));
    }
}

TEST(TweenTime, TweensAdvanceAfterEveryLateUpdate) {
    // A component that moves the object in LateUpdate does not fight a move tween: the tween
    // writes last, so the frame shows the tween's value.
    struct Mover : Component {
        void LateUpdate() override { transform().SetPosition({-100, 0, 0}); }
    };
    TweenFixture f;
    f.obj->AddComponent<Mover>();
    Tween::Move(f.t, {10, 0, 0}, 1.f, Ease::Linear);
    f.Frames(1, 0.1f);
    // Reading -100 would mean that LateUpdate had the last word in the frame.
    EXPECT_GT(f.t.position().x, -100.f);
}

}  // namespace
}  // namespace sf::test
