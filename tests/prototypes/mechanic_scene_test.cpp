// The mechanic test level's bounce controller: its bounce directions, the mirror case, the
// impulse after 0.01 s, the 0.2 s cool-down and how two of them overlap, slides and turns.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/game_object.hpp"
#include "platform/core/time.hpp"
#include "platform/scene/physics.hpp"
#include "player/foot.hpp"
#include "player/rotation_input.hpp"
#include "prototypes/player_mechanic_scene.hpp"
#include "support/game_fixture.hpp"

namespace sf::test {
namespace {

void ExpectNear(Vector3 got, Vector3 want, const char* what, float eps = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, eps) << what;
    EXPECT_NEAR(got.y, want.y, eps) << what;
    EXPECT_NEAR(got.z, want.z, eps) << what;
}

// A body without gravity (velocities read clean) on a root that carries the controller; two
// feet, a pivot, the keys and a flat platform facing up.
class MechanicSceneTest : public ::testing::Test, public GameFixture {
protected:
    static constexpr float kPower = 5;
    GameObject* root = nullptr;
    Rigidbody* body = nullptr;
    Transform* pivot = nullptr;
    RightFoot* right = nullptr;
    LeftFoot* left = nullptr;
    Transform* platform = nullptr;
    PlayerMechanicScene* controller = nullptr;

    GameObject* Child(const char* name, Vector3 local) { return AddChild(*root, name, local); }
    void SetUp() override {
        rt.clock().fixedDeltaTime = 0.02f;
        root = rt.world().CreateObject("player");
        body = root->AddComponent<Rigidbody>();
        body->SetUseGravity(false);
        pivot = &Child("pivot", {0, 0})->transform();
        left = Child("leftFoot", {-0.4f, -0.75f})->AddComponent<LeftFoot>();
        right = Child("rightFoot", {0.4f, -0.75f})->AddComponent<RightFoot>();
        left->otherFoot = &right->transform();
        right->otherFoot = &left->transform();
        platform = &rt.world().CreateObject("platform")->transform();
        controller = root->AddComponent<PlayerMechanicScene>();
        controller->keyboardInput = Add<KeyboardInput>("keys");
        controller->rotationPivot = pivot;
        controller->rigidBody = body;
        controller->rightFoot = right;
        controller->leftFoot = left;
        controller->_rotationSpeed = 200;
        controller->slidePower = 0.5f;
        controller->bouncePower = kPower;
        Frames(1, 0.02f);
    }
    // Puts the landing foot at the origin and the other foot at `other`, in world space.
    void PlaceFeet(Foot* landing, Vector3 other) {
        landing->transform().SetPosition({0, 0, 0});
        landing->otherFoot->SetPosition(other);
    }
    // The body moves at `v`, sampled by a fixed step, then stays there.
    void Moving(Vector3 v) {
        body->SetVelocity(v);
        rt.Frame(0.02f);
        body->SetVelocity(v);
    }
    void Land(Foot* foot) { foot->OnFootHitsGround.Raise(foot, nullptr, platform); }
    void Exit(Foot* foot) { foot->OnFootExitPlatform.Raise(); }
};

TEST_F(MechanicSceneTest, ALandingKicksAlongTheFootLineOrItsMirrorAfterAHundredthOfASecond) {
    // The landing foot at the origin, the other foot up and to the right: dirToOtherFoot is
    // (0.6, 0.8), and the foot line mirrored about the platform's up axis is (-0.6, 0.8).
    struct Case {
        const char* name;
        Vector3 other;         // the other foot
        Vector3 up;            // the platform's up axis
        Vector3 velocity;      // sampled at the last fixed step and still the body's
        Vector3 atLanding;     // the body's velocity straight after the landing call
        Vector3 afterImpulse;  // and after the impulse
    } cases[] = {
        // Reflected velocity zero: s = 0, twice the power along the foot line.
        {"at rest", {0.6f, 0.8f}, {0, 1}, {0, 0}, {0, 0}, {6, 8}},
        // Straight down reflects straight up, on the up axis itself: s = 0 again.
        {"falling straight", {0.6f, 0.8f}, {0, 1}, {0, -5}, {0, -5}, {6, 3}},
        // Moving toward the other foot's side: s > 0, the velocity is kept as it is.
        {"same side", {0.6f, 0.8f}, {0, 1}, {3, -4}, {3, -4}, {9, 4}},
        // Moving away from it: s < 0, the body keeps 30 % of its speed and the kick is the foot
        // line plus its mirror, (0, 1.6) x 5, straight up.
        {"mirror", {0.6f, 0.8f}, {0, 1}, {-3, -4}, {-0.9f, -1.2f}, {-0.9f, 6.8f}},
        // Both feet on one point: the kick is zero.
        {"feet together", {0, 0}, {0, 1}, {2, -1}, {2, -1}, {2, -1}},
        // A wall facing +x: the reflected velocity (2, -1) and the foot line (0, 1) lie on
        // opposite sides of its up axis: mirror case, e = reflect((0, -1), (1, 0)) = (0, -1),
        // which cancels the foot line.
        {"wall, mirror", {0, 1}, {1, 0}, {-2, -1}, {-0.6f, -0.3f}, {-0.6f, -0.3f}},
    };
    for (const Case& c : cases) {
        platform->SetRotation(Quaternion::AngleAxis(std::atan2(-c.up.x, c.up.y) * kRadToDeg, {0, 0, 1}));
        PlaceFeet(left, c.other);
        Moving(c.velocity);
        controller->ResetCanBounce();
        Land(left);
        ExpectNear(body->Velocity(), c.atLanding, c.name);
        rt.Frame(0.004f);  // 0.004 s: still waiting
        ExpectNear(body->Velocity(), c.atLanding, c.name);
        rt.Frame(0.007f);  // past 0.01 s: the impulse (mass 1) is in
        ExpectNear(body->Velocity(), c.afterImpulse, c.name);
    }
}

TEST_F(MechanicSceneTest, TheMirrorTestUsesTheVelocityOfTheLastFixedStepAndCutsTheCurrentOne) {
    PlaceFeet(left, {0.6f, 0.8f});
    Moving({-3, -4});          // sampled: the mirror side
    body->SetVelocity({6, 8});  // changed since the step, on the other side
    EXPECT_EQ(controller->sampledVelocity(), (Vector3{-3, -4, 0}));
    Land(left);
    ExpectNear(body->Velocity(), {1.8f, 2.4f, 0}, "30 % of the current speed, in its direction");
}

TEST_F(MechanicSceneTest, LandingsWithinTheCoolDownAreIgnoredUnlessAFootLeftThePlatform) {
    PlaceFeet(right, {0.6f, 0.8f});
    auto kicked = [&] {
        Moving({0, 0});
        Land(right);
        rt.Frame(0.02f);
        return body->Velocity().Length() > 1;
    };
    EXPECT_TRUE(kicked());  // lands at t = 0, kicked by 0.02
    EXPECT_FALSE(controller->canBounce());
    Frames(3, 0.02f);
    EXPECT_FALSE(kicked()) << "a second landing at 0.1 s";
    Frames(3, 0.02f);  // 0.18 s
    EXPECT_FALSE(controller->canBounce());
    Frames(2, 0.02f);  // 0.22 s
    EXPECT_TRUE(controller->canBounce());
    EXPECT_TRUE(kicked());  // lands at 0.24
    // A foot leaving the platform 0.05 s after a bounce: the next landing bounces at once.
    rt.Frame(0.03f);
    Exit(left);
    EXPECT_TRUE(controller->canBounce());
    EXPECT_TRUE(kicked());
}

TEST_F(MechanicSceneTest, AnEarlierCoolDownReArmsBouncingSoonerThanTheLaterOne) {
    PlaceFeet(right, {0.6f, 0.8f});
    Land(right);  // t = 0: cool-down one ends at 0.2
    Frames(2, 0.025f);
    Exit(right);  // t = 0.05
    Frames(2, 0.025f);
    Land(right);  // t = 0.1: bounces, cool-down two would end at 0.3
    EXPECT_FALSE(controller->canBounce());
    Frames(3, 0.025f);  // t = 0.175
    EXPECT_FALSE(controller->canBounce());
    Frames(2, 0.025f);  // t = 0.225: the first cool-down has ended
    EXPECT_TRUE(controller->canBounce()) << "0.125 s after the second bounce";
}

TEST_F(MechanicSceneTest, TwoBouncesInsideOneWaitBothApplyTheirImpulses) {
    PlaceFeet(right, {0.6f, 0.8f});
    Moving({0, 0});
    Land(right);
    Exit(left);
    Land(right);
    EXPECT_EQ(body->Velocity(), (Vector3{}));
    rt.Frame(0.02f);
    ExpectNear(body->Velocity(), {12, 16, 0}, "both routines' impulses");
}

TEST_F(MechanicSceneTest, SlidesPushAlongThePlatformEveryReportWhateverTheCoolDown) {
    struct Case {
        const char* name;
        Vector3 other, up;
        Vector3 push;
    } cases[] = {
        {"along a flat platform", {0.8f, 0}, {0, 1}, {0.5f, 0}},
        {"the foot line tilted: its part in the platform's plane", {0.8f, 0.6f}, {0, 1}, {0.5f, 0}},
        {"a tilted platform", {-1, 0}, {-0.6f, 0.8f}, {-0.4f, -0.3f}},
        {"the foot line along the up axis: nothing", {0, 0.8f}, {0, 1}, {0, 0}},
    };
    for (const Case& c : cases) {
        PlaceFeet(right, c.other);
        Moving({0, 0});
        Land(right);  // a cool-down runs: slides do not care
        rt.Frame(0.02f);
        body->SetVelocity({0, 0, 0});
        right->SlideOnPlatform.Raise(right, c.up);
        ExpectNear(body->Velocity(), c.push, c.name);
        right->SlideOnPlatform.Raise(right, c.up);
        ExpectNear(body->Velocity(), c.push * 2, c.name);
        controller->ResetCanBounce();
    }
}

TEST_F(MechanicSceneTest, KeysTurnTheBodyAboutThePivotByTheSpeedTimesTheFixedStep) {
    pivot->SetLocalPosition({0, 1, 0});
    struct Case {
        const char* keys;
        std::initializer_list<Key> held;
        float degrees;  // one frame: 200 x 0.02, whatever the frame's length
    } cases[] = {{"A", {Key::A}, 4}, {"D", {Key::D}, -4}, {"A and D", {Key::A, Key::D}, 0}};
    for (const Case& c : cases) {
        root->transform().SetPositionAndRotation({0, 0, 0}, Quaternion::Identity());
        const Vector3 p = pivot->position();
        for (Key k : c.held) rt.QueueInput({InputEvent::Type::KeyDown, k});
        rt.Frame(0.05f);
        for (Key k : c.held) rt.QueueInput({InputEvent::Type::KeyUp, k});
        rt.Frame(0.001f);
        EXPECT_NEAR(root->transform().rotation().PlanarAngle(), c.degrees, 1e-3) << c.keys;
        ExpectNear(pivot->position(), p, c.keys);  // turned about the pivot, which stays put
    }
}

TEST_F(MechanicSceneTest, StartAsksForSixtyFramesASecond) { EXPECT_EQ(Time::TargetFrameRate(), 60); }

}  // namespace
}  // namespace sf::test
