// The leg-bounce prototype: collision pushes, the three self-clearing bounce flags and the
// landing operations they gate, its turns (the opposite sense to the later controllers), the
// singleton and the console lines.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/scene/physics.hpp"
#include "prototypes/new_mechanic_test.hpp"
#include "support/game_fixture.hpp"

namespace sf::test {
namespace {

void ExpectNear(Vector3 got, Vector3 want, const std::string& what, float eps = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, eps) << what;
    EXPECT_NEAR(got.y, want.y, eps) << what;
    EXPECT_NEAR(got.z, want.z, eps) << what;
}

// Collects the plain console lines written while it lives.
struct ConsoleLines {
    std::vector<std::string> lines;
    ConsoleLines() {
        Log::SetSink([this](LogLevel level, std::string_view text) {
            if (level == LogLevel::Plain) lines.emplace_back(text);
        });
    }
    ~ConsoleLines() { Log::SetSink({}); }
};

class LegBounceTest : public ::testing::Test, public GameFixture {
protected:
    static constexpr float kFoot = 4, kPlatform = 3;
    GameObject* root = nullptr;
    Rigidbody* body = nullptr;
    NewMechanicTest* proto = nullptr;
    Transform* pivot = nullptr;
    Transform* leg = nullptr;
    Transform* leftFoot = nullptr;
    Transform* rightFoot = nullptr;

    Transform* Child(const char* name, Vector3 local) { return &AddChild(*root, name, local)->transform(); }
    void SetUp() override {
        rt.clock().fixedDeltaTime = 0.02f;
        root = rt.world().CreateObject("player");
        body = root->AddComponent<Rigidbody>();
        body->SetUseGravity(false);
        pivot = Child("pivot", {0, 0});
        leg = Child("leg", {0, -1});
        leftFoot = Child("leftFoot", {-0.15f, -1.4f});
        rightFoot = Child("rightFoot", {0.15f, -1.4f});
        proto = root->AddComponent<NewMechanicTest>();
        proto->rb = body;
        proto->footPower = kFoot;
        proto->platformPower = kPlatform;
        proto->rotationPivot = pivot;
        proto->rotationSpeed = 200;
        proto->leftFoot = leftFoot;
        proto->rightFoot = rightFoot;
        proto->leg = leg;
        Frames(1, 0.02f);
    }
    // The velocity (mass 1: the impulses) that one push gives a body at rest.
    template <class F>
    Vector3 Push(F&& push) {
        body->SetVelocity({0, 0, 0});
        push();
        return body->Velocity();
    }
    static Collision Contact(Vector3 point, Vector3 normal) {
        Collision c;
        c.contactCount = 1;
        c.contacts[0].point = point;
        c.contacts[0].normal = normal;
        return c;
    }
};

TEST_F(LegBounceTest, ACollisionPushesAlongItsNormalAndTheLegAddsItsPushWithinSixtyDegrees) {
    const Vector3 l = leg->position();
    const float root3 = std::sqrt(3.f);
    struct Case {
        const char* name;
        Vector3 point, normal;
        Vector3 push;
    } cases[] = {
        // The normal points straight from the contact to the leg: |n . bounceDir| = 1.
        {"under the leg", l - Vector3{0, 0.5f}, {0, 1}, Vector3{0, kPlatform + kFoot}},
        {"above the leg, normal down", l + Vector3{0, 0.5f}, {0, -1}, Vector3{0, -kPlatform - kFoot}},
        // The contact's depth does not count: the direction to the leg is taken in the plane.
        {"in front of the leg", l - Vector3{0, 0.5f, 3}, {0, 1}, Vector3{0, kPlatform + kFoot}},
        // The leg lies 60 degrees off the normal: |n . bounceDir| = 0.5, only the normal's push.
        {"glancing", l - Vector3{root3, 1}, {0, 1}, Vector3{0, kPlatform}},
        // 45 degrees off: the leg pushes along the line from the contact to it.
        {"at 45 degrees", l - Vector3{1, 1}, {0, 1},
         Vector3{kFoot / std::sqrt(2.f), kPlatform + kFoot / std::sqrt(2.f)}},
        // A wall beside the leg, its normal across the leg line.
        {"a wall", l - Vector3{0.5f, 0}, {1, 0}, Vector3{kPlatform + kFoot, 0}},
    };
    for (const Case& c : cases) {
        const Collision hit = Contact(c.point, c.normal);
        ExpectNear(Push([&] { proto->CollisionBegins(hit); }), c.push, c.name);
    }
    ASSERT_EQ(std::fabs(Dot({0, 1, 0}, Normalize(l - (l - Vector3{root3, 1})))), 0.5f) << "the glancing case is exact";
}

TEST_F(LegBounceTest, EveryCollisionThatBeginsPushesAgainAndOneWithoutContactsDoesNothing) {
    const Collision hit = Contact(leg->position() - Vector3{0, 1}, {0, 1});
    body->SetVelocity({0, 0, 0});
    proto->CollisionBegins(hit);
    proto->CollisionBegins(hit);
    ExpectNear(body->Velocity(), {0, 2 * (kPlatform + kFoot)}, "two pushes, no cool-down");
    ExpectNear(Push([&] { proto->CollisionBegins(Collision{}); }), {}, "no contact point");
}

TEST_F(LegBounceTest, EachFlagSilencesTheLandingsItGuardsForATenthOfASecond) {
    enum Flag { Right, Left, Platform };
    struct Case {
        const char* name;
        Flag flag;
        bool legs, left, right;  // which landings still push while it is set
    } cases[] = {
        {"RightBounceFlag", Right, false, false, true},
        {"LeftBounceFlag", Left, false, true, false},
        {"PlatformBounceFlag", Platform, true, false, false},
    };
    // The feet's up axes and the legs' direction all (0, 1): each landing that acts pushes up.
    const Vector3 up{0, 1, 0};
    auto legs = [&] { return Push([&] { proto->OnLegsHitGround(up); }).y > 0; };
    auto left = [&] { return Push([&] { proto->OnLeftFootHitGround(up); }).y > 0; };
    auto right = [&] { return Push([&] { proto->OnRightFootHitGround(up); }).y > 0; };
    for (const Case& c : cases) {
        if (c.flag == Right) proto->SetRightBounceFlag(true);
        if (c.flag == Left) proto->SetLeftBounceFlag(true);
        if (c.flag == Platform) proto->SetPlatformBounceFlag(true);
        EXPECT_EQ(legs(), c.legs) << c.name;
        EXPECT_EQ(left(), c.left) << c.name;
        EXPECT_EQ(right(), c.right) << c.name;
        Frames(4, 0.02f);  // 0.08 s: still set
        EXPECT_EQ(legs(), c.legs) << c.name;
        EXPECT_EQ(right(), c.right) << c.name;
        Frames(2, 0.02f);  // 0.12 s: cleared
        EXPECT_TRUE(legs()) << c.name;
        EXPECT_TRUE(left()) << c.name;
        EXPECT_TRUE(right()) << c.name;
    }
}

TEST_F(LegBounceTest, AFlagWrittenTwiceClearsATenthAfterTheFirstWriteAndFalseClearsAtOnce) {
    proto->SetLeftBounceFlag(true);
    Frames(3, 0.02f);  // 0.06 s
    proto->SetLeftBounceFlag(true);
    EXPECT_TRUE(proto->LeftBounceFlag());
    Frames(3, 0.02f);  // 0.12 s after the first write, 0.06 after the second
    EXPECT_FALSE(proto->LeftBounceFlag()) << "the first clearing ends it";
    Frames(3, 0.02f);  // the second clearing finds it clear and leaves it so
    EXPECT_FALSE(proto->LeftBounceFlag());

    proto->SetRightBounceFlag(true);
    proto->SetRightBounceFlag(false);
    EXPECT_FALSE(proto->RightBounceFlag());
    EXPECT_GT(Push([&] { proto->OnLegsHitGround({0, 1, 0}); }).y, 0);
    // Set false then true again within the tenth: the first routine still clears it early.
    proto->SetRightBounceFlag(true);
    Frames(3, 0.02f);
    proto->SetRightBounceFlag(false);
    proto->SetRightBounceFlag(true);
    Frames(3, 0.02f);
    EXPECT_FALSE(proto->RightBounceFlag());
}

TEST_F(LegBounceTest, FootLandingsPushAlongTheGroundNormalPlusTheFootsFlattenedUpAxisAndSayWhichFoot) {
    ConsoleLines console;
    // The left foot tipped 90 degrees about x: its up axis (0, 0, 1) flattens to zero, so only
    // the ground normal is left.
    leftFoot->SetRotation(Quaternion::AngleAxis(90, {1, 0, 0}));
    ExpectNear(Push([&] { proto->OnLeftFootHitGround({1, 0, 0}); }), {kFoot, 0}, "flattened up axis zero");
    // A ground normal equal and opposite to the foot's up axis: a push of zero.
    rightFoot->SetRotation(Quaternion::AngleAxis(-30, {0, 0, 1}));
    const Vector3 u = rightFoot->up();
    ExpectNear(Push([&] { proto->OnRightFootHitGround(-u); }), {}, "opposite normal");
    // An upright foot on a slope: normalize(n + up) x footPower.
    rightFoot->SetRotation(Quaternion::Identity());
    ExpectNear(Push([&] { proto->OnRightFootHitGround({1, 0, 0}); }),
               Normalize({1, 1, 0}) * kFoot, "halfway between the normal and the up axis");
    // A whole-leg landing: normalize(dir) x platformPower.
    ExpectNear(Push([&] { proto->OnLegsHitGround({0, -5, 0}); }), {0, -kPlatform}, "legs");
    EXPECT_EQ(console.lines, (std::vector<std::string>{"left foot", "right foot", "right foot"}));
}

TEST_F(LegBounceTest, KeysTurnAboutThePivotAClockwiseDCounterClockwiseBothCancel) {
    pivot->SetLocalPosition({0, 1, 0});
    struct Case {
        const char* keys;
        std::initializer_list<Key> held;
        float degrees;  // one frame: 200 x 0.02
    } cases[] = {{"A", {Key::A}, -4}, {"D", {Key::D}, 4}, {"A and D", {Key::A, Key::D}, 0}};
    for (const Case& c : cases) {
        root->transform().SetPositionAndRotation({0, 0, 0}, Quaternion::Identity());
        const Vector3 p = pivot->position();
        for (Key k : c.held) rt.QueueInput({InputEvent::Type::KeyDown, k});
        rt.Frame(0.05f);
        for (Key k : c.held) rt.QueueInput({InputEvent::Type::KeyUp, k});
        rt.Frame(0.001f);
        EXPECT_NEAR(root->transform().rotation().PlanarAngle(), c.degrees, 1e-3) << c.keys;
        ExpectNear(pivot->position(), p, c.keys);
    }
}

TEST_F(LegBounceTest, ASecondOneInTheLevelDestroysItsOwnObject) {
    EXPECT_EQ(NewMechanicTest::Instance.Get(), proto);
    Ref<GameObject> second = rt.world().CreateObject("second");
    Ref<GameObject> child = rt.world().CreateObject("child");
    child->transform().SetParent(&second->transform(), false);
    second->AddComponent<NewMechanicTest>();
    Frames(1);
    EXPECT_FALSE(second);
    EXPECT_FALSE(child);
    EXPECT_EQ(NewMechanicTest::Instance.Get(), proto);
    EXPECT_TRUE(root->IsAlive());
}

TEST(LegBounceCompanions, TheRightFootSaysSoOnEveryCollisionAndAPlatformDoesNothing) {
    GameFixture f;
    ConsoleLines console;
    auto* foot = f.Add<RightFootTest>("rightFoot");
    auto* platform = f.Add<PlatformTest>("platform");
    f.Frames(1);
    foot->CollisionBegins(Collision{});
    platform->CollisionBegins(Collision{});
    foot->CollisionBegins(Collision{});
    EXPECT_EQ(console.lines, (std::vector<std::string>{"foot hits ground", "foot hits ground"}));
}

}  // namespace
}  // namespace sf::test
