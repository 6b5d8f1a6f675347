// The bounce controller: bounces, slides, turns and the counted full turn.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/core/time.hpp"

#include "player/player_manager.hpp"
#include "player_body_fixture.hpp"

namespace sf::test {
namespace {

class BounceTest : public ::testing::Test, public PlayerBodyFixture {
protected:
    int boostBounces = 0, fullTurns = 0;
    void SetUp() override {
        BuildBody();
        Frames(1);
        home->TapToPlay();  // the body goes free
        body->SetUseGravity(false);
        bounce->OnPlayerHitGroundWithBoost.Add(nullptr, [this] { ++boostBounces; });
        bounce->OnPlayerRotates360Degrees.Add(nullptr, [this] { ++fullTurns; });
        Frames(1);
    }
    void Step() { rt.Frame(0.02f); }
};

TEST_F(BounceTest, AHitStopsTheBodyAndKicksItTowardTheOtherFootOneStepLater) {
    body->SetVelocity({3, -5, 0});
    Hit(rightFoot);
    EXPECT_EQ(body->Velocity().x, 0);  // stopped at once
    EXPECT_EQ(body->Velocity().y, 0);
    EXPECT_EQ(jumps.Value(), 1);
    EXPECT_EQ(Showing("Poof"), 1);
    Step();
    // From the right foot to the left one: straight along -x, with the normal force on mass 1.
    EXPECT_NEAR(body->Velocity().x, -8, 1e-4);
    EXPECT_NEAR(body->Velocity().y, 0, 1e-4);
}

TEST_F(BounceTest, BothFeetInOneStepBounceOnce) {
    Hit(rightFoot);
    Hit(leftFoot);
    EXPECT_EQ(jumps.Value(), 1);
    EXPECT_EQ(Showing("Poof"), 1);
    Step();
    EXPECT_NEAR(body->Velocity().x, -8, 1e-4);  // only the first foot's kick
}

TEST_F(BounceTest, BouncesReArmAfterPointFourSecondsOrAtOnceWhenAFootLeaves) {
    Hit(rightFoot);
    EXPECT_FALSE(bounce->canBounce());
    Frames(6, 0.05f);  // 0.3 s
    Hit(rightFoot);
    EXPECT_EQ(jumps.Value(), 1);
    Frames(2, 0.05f);  // past 0.4 s
    EXPECT_TRUE(bounce->canBounce());
    Hit(rightFoot);
    EXPECT_EQ(jumps.Value(), 2);

    leftFoot->OnFootExitPlatform.Raise();
    EXPECT_TRUE(bounce->canBounce());
    Frames(2, 0.05f);
    Hit(leftFoot);
    EXPECT_EQ(jumps.Value(), 3);
}

TEST_F(BounceTest, AHitWhileSlidingIsIgnoredUntilTheSlideEnds) {
    rightFoot->SlideOnPlatform.Raise(rightFoot, {0, 1, 0});
    Hit(leftFoot);
    EXPECT_EQ(jumps.Value(), 0);
    rightFoot->OnSlideEnds.Raise();
    Hit(leftFoot);
    EXPECT_EQ(jumps.Value(), 1);
}

TEST_F(BounceTest, ABoostBounceUsesTheBoostForceOnceAndRestartsTheCharge) {
    boost.SetValue(0.7f);
    bar->OnBoostActivated.Raise();
    std::vector<float> writes;
    boost.OnValueChanges.Add(nullptr, [&] { writes.push_back(boost.Value()); });
    Hit(leftFoot);
    // Emptied, then the restarted charge empties it again and adds its first step at once.
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[0], 0);
    EXPECT_EQ(writes[1], 0);
    EXPECT_NEAR(writes[2], Time::DeltaTime() * 0.5f, 1e-6);
    EXPECT_EQ(boostBounces, 1);
    EXPECT_EQ(Showing("BoostFx"), 1);
    EXPECT_EQ(Showing("Poof"), 0);
    EXPECT_EQ(bounce->bounceForce(), 8);
    Step();
    EXPECT_NEAR(body->Velocity().x, 13, 1e-4);  // from the left foot toward the right
    EXPECT_GT(boost.Value(), 0);  // the charge routine runs under the bounce controller

    leftFoot->OnFootExitPlatform.Raise();
    body->SetVelocity({0, 0, 0});
    Hit(leftFoot);
    Step();
    EXPECT_NEAR(body->Velocity().x, 8, 1e-4);
    EXPECT_EQ(boostBounces, 1);
}

TEST_F(BounceTest, BoostSwitchedOffBeforeAHitGivesANormalBounce) {
    bar->OnBoostActivated.Raise();
    bar->OnBoostDeactivated.Raise();
    Hit(leftFoot);
    Step();
    EXPECT_NEAR(body->Velocity().x, 8, 1e-4);
    EXPECT_EQ(boostBounces, 0);
    EXPECT_EQ(Showing("BoostFx"), 0);
}

TEST_F(BounceTest, SlidesSetTheVelocityAlongThePlatformAndTheLaterReportStands) {
    const Vector3 up = Normalize({-0.2f, 1, 0});
    rightFoot->SlideOnPlatform.Raise(rightFoot, up);
    const Vector3 v = body->Velocity();
    // Along the surface (perpendicular to up), toward the other foot, 100 x 0.02 long.
    EXPECT_NEAR(Dot(v, up), 0, 1e-4);
    EXPECT_LT(v.x, 0);
    EXPECT_NEAR(v.Length(), 2, 1e-4);
    leftFoot->SlideOnPlatform.Raise(leftFoot, up);
    EXPECT_GT(body->Velocity().x, 0);
    EXPECT_NEAR(body->Velocity().Length(), 2, 1e-4);
}

TEST_F(BounceTest, CoincidingFeetStopTheBodyWithoutAKick) {
    leftFoot->transform().SetPosition(rightFoot->transform().position());
    body->SetVelocity({2, 2, 0});
    Hit(rightFoot);
    Step();
    EXPECT_NEAR(body->Velocity().Length(), 0, 1e-5);
}

TEST_F(BounceTest, HoldingAButtonAt180DegreesASecondCountsOneTurnInThreeSeconds) {
    rightButton->OnButtonDown.Raise();
    int turnFrame = -1;
    for (int frame = 1; frame <= 180; ++frame) {
        rightButton->OnRightButtonHold.Raise();
        const int before = fullTurns;
        Frames(1);
        if (fullTurns > before) turnFrame = frame;
    }
    EXPECT_EQ(fullTurns, 1);
    // The first pass counts at the press; the summed frame times reach 2 s about frame 120.
    EXPECT_NEAR(turnFrame, 120, 1);
}

TEST_F(BounceTest, AReleasedCountAddsOneMorePassThenEnds) {
    rightButton->OnButtonDown.Raise();
    Frames(118);
    rightButton->OnButtonUp.Raise();
    Frames(1);  // the pass at the end of this frame still counts, reaching 360
    EXPECT_EQ(fullTurns, 1);
    Frames(200);
    EXPECT_EQ(fullTurns, 1);
}

TEST_F(BounceTest, TwoButtonsRunTwoCountsAndReleasingEitherEndsBoth) {
    const float startAngle = root->transform().rotation().PlanarAngle();
    rightButton->OnButtonDown.Raise();
    leftButton->OnButtonDown.Raise();
    Frames(61);  // two counts side by side: each near 180 degrees
    EXPECT_EQ(fullTurns, 0);
    Frames(60);
    EXPECT_EQ(fullTurns, 2);
    leftButton->OnButtonUp.Raise();
    for (int i = 0; i < 240; ++i) {
        rightButton->OnRightButtonHold.Raise();  // still held: still turning
        Frames(1);
    }
    EXPECT_EQ(fullTurns, 2);
    EXPECT_NE(root->transform().rotation().PlanarAngle(), startAngle);
}

TEST_F(BounceTest, KeysTurnTheBodyButNeverCountTurns) {
    rt.QueueInput({InputEvent::Type::KeyDown, Key::D});
    Frames(180);
    EXPECT_EQ(fullTurns, 0);
    // 180 frames of 180 x 0.02 degrees about (0, 0, -1): 648 degrees clockwise, i.e. -288.
    Vector3 up = root->transform().up();
    EXPECT_NEAR(std::atan2(-up.x, up.y) * kRadToDeg, 72, 0.05);
}

TEST_F(BounceTest, TurnsGoAboutThePivotInTheirOwnSense) {
    pivot->SetLocalPosition({0, 1, 0});
    bounce->RotateRight();
    // Right turns y toward x about the pivot: the root, below the pivot, swings to -x.
    EXPECT_GT(root->transform().up().x, 0);
    EXPECT_LT(root->transform().position().x, 0);
    bounce->RotateLeft();
    bounce->RotateLeft();
    EXPECT_LT(root->transform().up().x, 0);
}

}  // namespace
}  // namespace sf::test
