// The foot sensor: which reports each platform contact gives, and the repeat timer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/game_object.hpp"
#include "platform/scene/physics.hpp"
#include "player/foot.hpp"
#include "support/game_fixture.hpp"

namespace sf::test {
namespace {

// Checks how one foot turns platform contacts into events. SetUp hooks a recorder to five of the
// foot's events, Place poses the platform and the other foot, and Joined flattens the recorded
// names so that one string compare checks both which events came and in what order. The last test
// lets a real collider contact drive the foot, because it measures the fixed steps between
// repeated hits; the others call the trigger methods or the orientation check directly.
class FootTest : public ::testing::Test, public GameFixture {
protected:
    RightFoot* foot = nullptr;
    GameObject* other = nullptr;
    GameObject* spawn = nullptr;
    BoxCollider* platform = nullptr;
    std::vector<std::string> reports;
    Vector3 slideUp;

    void SetUp() override {
        rt.clock().fixedDeltaTime = 0.02f;
        foot = Add<RightFoot>("foot");
        other = rt.world().CreateObject("otherFoot");
        spawn = rt.world().CreateObject("spawn");
        foot->otherFoot = &other->transform();
        foot->particleSpawn = &spawn->transform();
        platform = Add<BoxCollider>("platform");
        foot->OnSlideEnds.Add(nullptr, [this] { reports.push_back("slideEnds"); });
        // These pointer checks also run for hits raised by the repeat timer, so a repeat must
        // carry the same foot, spawn point and platform as the entry did.
        foot->OnFootHitsGround.Add(nullptr, [this](Foot* f, Transform* s, Transform* p) {
            EXPECT_EQ(f, foot);
            EXPECT_EQ(s, &spawn->transform());
            EXPECT_EQ(p, &platform->transform());
            reports.push_back("hit");
        });
        foot->OnFootHitsGroundTransform.Add(nullptr, [this](Foot*) { reports.push_back("hitTransform"); });
        foot->SlideOnPlatform.Add(nullptr, [this](Foot*, Vector3 up) {
            slideUp = up;
            reports.push_back("slide");
        });
        foot->OnFootExitPlatform.Add(nullptr, [this] { reports.push_back("exit"); });
    }
    // The platform turned by `platformDegrees` (0 faces up), the other foot at `offset`.
    void Place(float platformDegrees, Vector3 offset) {
        // Turning by an angle a about z sends the up axis to (-sin a, cos a): 90 gives (-1, 0) and
        // 180 gives (0, -1).
        platform->transform().SetRotation(Quaternion::AngleAxis(platformDegrees, {0, 0, 1}));
        other->transform().SetPosition(foot->transform().position() + offset);
    }
    std::string Joined() const {
        std::string s;
        for (auto& r : reports) s += (s.empty() ? "" : " ") + r;
        return s;
    }
};

// Tilted 30, the up axis is (-0.5, 0.866). A foot line of (0.866, 0.5) has dot product 0 with it,
// a slide; (1, 0) gives -0.5, a hit. Entry reports hits and stays report slides, so each row needs
// both expectations.
TEST_F(FootTest, EachContactIsAHitOrASlideByTheFootLineAndThePlatformsFacing) {
    struct Case {
        const char* name;
        float platformDegrees;
        Vector3 offset;
        const char* onEntry;
        const char* onStay;
    };
    const Case cases[] = {
        {"up, feet one above the other", 0, {0, 1}, "slideEnds hit hitTransform", "slideEnds"},
        {"up, lying along it", 0, {1, 0}, "", "slide"},
        {"up, other foot below", 0, {0, -1}, "slideEnds hit hitTransform", "slideEnds"},
        {"vertical wall, feet level", 90, {1, 0}, "slideEnds hit hitTransform", "slideEnds"},
        {"vertical wall, feet stacked", -90, {0, 1}, "slideEnds hit hitTransform", "slideEnds"},
        {"facing down, lying along it", 180, {1, 0}, "", ""},
        {"feet at one point, up", 0, {0, 0}, "", "slide"},
        {"tilted 30, foot line along it", 30, {std::cos(30 * kDegToRad), std::sin(30 * kDegToRad)}, "", "slide"},
        {"tilted 30, foot line across", 30, {1, 0}, "slideEnds hit hitTransform", "slideEnds"},
    };
    for (const Case& c : cases) {
        Place(c.platformDegrees, c.offset);
        reports.clear();
        foot->TriggerEntered(*platform);
        EXPECT_EQ(Joined(), c.onEntry) << c.name << " (entry)";
        reports.clear();
        foot->TriggerStays(*platform);
        EXPECT_EQ(Joined(), c.onStay) << c.name << " (stay)";
        reports.clear();
        foot->TriggerLeft(*platform);
        EXPECT_EQ(Joined(), "slideEnds exit") << c.name << " (left)";
        // Leaving zeroes the repeat timer, so the stay of one row cannot bring the next row closer
        // to a repeat.
        EXPECT_EQ(foot->timer(), 0) << c.name;
    }
}

TEST_F(FootTest, ASlideReportCarriesThePlatformsUpAxis) {
    Place(10, {std::cos(10 * kDegToRad), std::sin(10 * kDegToRad)});
    foot->TriggerStays(*platform);
    ASSERT_EQ(Joined(), "slide");
    EXPECT_NEAR(slideUp.x, -std::sin(10 * kDegToRad), 1e-5);
    EXPECT_NEAR(slideUp.y, std::cos(10 * kDegToRad), 1e-5);
}

// A slide needs an up axis whose y is over 0.2 in size and a dot product with the foot line under
// 0.2; exactly 0.2f fails either test. The (0, -1) row still passes here, since it is TriggerStays
// that withholds the report for a platform facing down.
TEST_F(FootTest, BothOrientationTestsAreStrict) {
    struct Case {
        Vector3 up, d;
        bool slide;
    };
    // About 0.98, which makes (side, 0.2) a unit vector.
    const float side = std::sqrt(1 - 0.2f * 0.2f);
    for (Case c : {Case{{side, 0.2f}, {0, 0}, false}, Case{{side, 0.2001f}, {0, 0}, true},
                   Case{{0, 1}, {side, 0.2f}, false}, Case{{0, 1}, {side, 0.1999f}, true},
                   Case{{0, -1}, {1, 0}, true}, Case{{1, 0}, {0, 0}, false}})
        EXPECT_EQ(Foot::IsSlideOrientation(c.up, c.d), c.slide) << c.up.x << "," << c.up.y << " d " << c.d.x << "," << c.d.y;
}

TEST_F(FootTest, FacingDownStaysLeaveTheTimerAsItWas) {
    Place(0, {0, 1});
    rt.clock().deltaTime = 0.02f;
    foot->TriggerStays(*platform);  // hit orientation: the timer grows
    const float grown = foot->timer();
    ASSERT_GT(grown, 0);
    Place(180, {1, 0});
    foot->TriggerStays(*platform);
    EXPECT_EQ(foot->timer(), grown);
}

TEST_F(FootTest, ARestingFootRepeatsItsHitOnTheEleventhStayAndOneStepLater) {
    // A real contact: the foot's sensor on a still body inside a platform, stepped at 0.02 s.
    auto* body = foot->gameObject().AddComponent<Rigidbody>();
    body->SetUseGravity(false);
    auto* sensor = foot->gameObject().AddComponent<SphereCollider>();
    sensor->SetIsTrigger(true);
    Place(0, {0, 1});
    std::vector<std::uint64_t> hitSteps;
    int hitTransforms = 0, slideEnds = 0;
    foot->OnFootHitsGround.Add(nullptr, [&](Foot*, Transform*, Transform*) { hitSteps.push_back(rt.clock().fixedStepCount); });
    foot->OnFootHitsGroundTransform.Add(nullptr, [&](Foot*) { ++hitTransforms; });
    foot->OnSlideEnds.Add(nullptr, [&] { ++slideEnds; });
    // Frame and fixed step are both 0.02 s, which leaves room for the entry and the repeats at s +
    // 12 and s + 23.
    for (int i = 0; i < 40; ++i) rt.Frame(0.02f);

    ASSERT_GE(hitSteps.size(), 3u);
    // Entry at step s; ten stays sum to 0.19999997 in single precision, below the double 0.2,
    // so the eleventh stay (s + 11) starts the repeat, raised one step later; then every 11.
    EXPECT_EQ(hitSteps[1] - hitSteps[0], 12u);
    // The timer starts over at s + 11, so the next eleventh stay is s + 22 and its hit comes at s
    // + 23; the one-step delay is in both hits and cancels out.
    EXPECT_EQ(hitSteps[2] - hitSteps[1], 11u);
    // Repeats raise OnFootHitsGround alone; this event came from the entry.
    EXPECT_EQ(hitTransforms, 1);
    // One from the entry and one from the stay of each later step.
    EXPECT_EQ(slideEnds, 1 + static_cast<int>(rt.clock().fixedStepCount - hitSteps[0]));
}

}  // namespace
}  // namespace sf::test
