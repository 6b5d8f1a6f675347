// The boost and lift charges, and the lift push.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/time.hpp"
#include "player_body_fixture.hpp"

namespace sf::test {
namespace {

class MetersTest : public ::testing::Test, public PlayerBodyFixture {
protected:
    int boostFilled = 0, liftFilled = 0, liftUsed = 0;
    void SetUp() override {
        BuildBody();
        charge->OnBoostFilled.Add(nullptr, [this] { ++boostFilled; });
        lifter->OnLiftFilled.Add(nullptr, [this] { ++liftFilled; });
        lifter->OnLiftUsed.Add(nullptr, [this] { ++liftUsed; });
        Frames(1);
    }
    void Activate() {
        home->TapToPlay();
        body->SetUseGravity(false);
    }
    void Step() { rt.Frame(0.02f); }
};

TEST_F(MetersTest, TheChargeFillsInAboutTwoSecondsAndSaysSoTheFrameAfterPassingTheMaximum) {
    Activate();
    EXPECT_EQ(boost.MaxValue(), 1);
    int frame = 0, passedAt = -1, filledAt = -1;
    while (frame < 200 && filledAt < 0) {
        Frames(1);
        ++frame;
        if (passedAt < 0 && boost.Value() > 1) passedAt = frame;
        if (boostFilled > 0) filledAt = frame;
    }
    EXPECT_NEAR(passedAt, 120, 2);  // 0.5 a second, 1/60 s frames
    EXPECT_EQ(filledAt, passedAt + 1);
    EXPECT_EQ(boostFilled, 1);
    EXPECT_EQ(liftFilled, 1);  // the lift fills the same way
}

TEST_F(MetersTest, AFullTurnWhileChargingFillsAtOnceAndTheRoutineSaysSoAgainAFrameLater) {
    Activate();
    Frames(30);
    bounce->OnPlayerRotates360Degrees.Raise();
    EXPECT_EQ(boost.Value(), 1);
    EXPECT_EQ(boostFilled, 1);
    EXPECT_EQ(liftFilled, 1);
    Frames(1);  // this frame's pass adds one more step, since the charge equalled the maximum
    EXPECT_GT(boost.Value(), 1);
    EXPECT_EQ(boostFilled, 1);
    Frames(1);
    EXPECT_EQ(boostFilled, 2);
    Frames(200);
    EXPECT_EQ(boostFilled, 2);
    bounce->OnPlayerRotates360Degrees.Raise();  // after the routine ended: once
    EXPECT_EQ(boostFilled, 3);
}

TEST_F(MetersTest, ASecondChargeRoutineRunsBesideTheFirstAndBothSayFilled) {
    Activate();
    Frames(60);
    lifter->ActivateLift();  // no foot has landed yet: ignored
    EXPECT_EQ(liftUsed, 0);
    rightFoot->OnFootHitsGroundTransform.Raise(rightFoot);
    lifter->ActivateLift();
    EXPECT_EQ(liftUsed, 1);
    // Both routines now add their step every frame: about twice as fast from 0.
    Frames(62);
    EXPECT_EQ(liftFilled, 2);
}

TEST_F(MetersTest, TheLiftStopsOnlyAFallingBodyAndPushesOneStepLaterFromTheLastFoot) {
    Activate();
    struct Case {
        const char* name;
        Vector3 velocity;
        Vector3 atOnce;
    };
    const Case cases[] = {
        {"rising", {1, 3}, {1, 3}},
        {"falling", {1, -3}, {0, 0}},
        {"sideways", {2, 0}, {2, 0}},
    };
    for (const Case& c : cases) {
        rightFoot->OnFootHitsGroundTransform.Raise(rightFoot);
        leftFoot->OnFootHitsGroundTransform.Raise(leftFoot);  // the left foot landed last
        body->SetVelocity(c.velocity);
        const int dashes = Showing("DashFx");
        lifter->ActivateLift();
        EXPECT_NEAR(body->Velocity().x, c.atOnce.x, 1e-4) << c.name;
        EXPECT_NEAR(body->Velocity().y, c.atOnce.y, 1e-4) << c.name;
        EXPECT_EQ(lift.Value(), Time::DeltaTime() * 0.5f) << c.name;  // emptied, first step added
        Step();
        // From the left foot toward the right: +x, lift power 6 on mass 1.
        EXPECT_NEAR(body->Velocity().x, c.atOnce.x + 6, 1e-4) << c.name;
        EXPECT_NEAR(body->Velocity().y, c.atOnce.y, 1e-4) << c.name;
        EXPECT_GE(Showing("DashFx"), std::min(dashes + 1, 2)) << c.name;
    }
}

}  // namespace
}  // namespace sf::test
