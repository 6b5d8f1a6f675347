// The boost and lift bars: filling, arming, using and the full turn.
#include <gtest/gtest.h>

#include "platform/core/time.hpp"
#include "platform/scene/ui.hpp"
#include "player_body_fixture.hpp"

namespace sf::test {
namespace {

// Drives the boost and lift bars through a built player body and checks their fill, flash, colour
// and events. Listeners added in SetUp count arming, disarming and lifts, so a test can tell a tap
// that raised an event from one that was ignored. Filling starts only after Activate; a test then
// runs frames or raises the full turn event, which fills both bars at once.
class BarsTest : public ::testing::Test, public PlayerBodyFixture {
protected:
    int armed = 0, disarmed = 0, lifts = 0;
    void SetUp() override {
        BuildBody();
        bar->OnBoostActivated.Add(nullptr, [this] { ++armed; });
        bar->OnBoostDeactivated.Add(nullptr, [this] { ++disarmed; });
        liftBar->OnLiftActivated.Add(nullptr, [this] { ++lifts; });
        Frames(1);
    }
    // Gravity goes off after the tap so that the body does not fall while a test runs its frames.
    void Activate() {
        home->TapToPlay();
        body->SetUseGravity(false);
    }
    bool IsGreen() const { return bar->boostFill->color.g == 1 && bar->boostFill->color.r == 0; }
};

TEST_F(BarsTest, BothBarsStayEmptyUntilTheBodyIsActivatedThenFillInTwoSeconds) {
    // 120 frames at 1/60 s are two seconds, as long as a whole fill takes, so bars running before
    // activation would show it here.
    Frames(120);
    EXPECT_EQ(bar->boostFill->FillAmount(), 0);
    EXPECT_EQ(liftBar->liftFill->FillAmount(), 0);
    Activate();
    int fullAt = -1;
    // Stops at the first frame that finds the bar full; if none of the 150 does, fullAt stays -1
    // and misses the accepted range of 119 to 123.
    for (int frame = 1; frame <= 150 && fullAt < 0; ++frame) {
        Frames(1);
        if (bar->boostFilled()) fullAt = frame;
    }
    EXPECT_NEAR(fullAt, 121, 2);  // 0.5 a second at 1/60 s frames, checked a frame later
    EXPECT_TRUE(bar->flash->enabled);
    EXPECT_TRUE(liftBar->liftReady());
    EXPECT_TRUE(liftBar->flash->enabled);
}

TEST_F(BarsTest, TappingTheBoostBarArmsOnlyWhenFullAndTogglesAfterThat) {
    Activate();
    // 30 frames at 0.5 a second fill a quarter of the bar; the later 120 make 150, past the 121 or
    // so a fill needs.
    Frames(30);
    bar->ActivateBoost();  // still filling
    EXPECT_EQ(armed, 0);
    EXPECT_FALSE(IsGreen());
    Frames(120);
    ASSERT_TRUE(bar->boostFilled());
    bar->ActivateBoost();
    EXPECT_EQ(armed, 1);
    EXPECT_TRUE(IsGreen());
    EXPECT_TRUE(bounce->boostFlag());
    bar->ActivateBoost();
    EXPECT_EQ(disarmed, 1);
    EXPECT_FALSE(IsGreen());
    EXPECT_FALSE(bounce->boostFlag());
    // No frame has run since the bar was disarmed, so arming again at once shows that disarming
    // keeps the fill.
    bar->ActivateBoost();
    EXPECT_EQ(armed, 2);
    EXPECT_TRUE(IsGreen());
}

TEST_F(BarsTest, ABoostBounceEmptiesTheArmedBarAndStartsANewFill) {
    Activate();
    bounce->OnPlayerRotates360Degrees.Raise();  // full at once
    bar->ActivateBoost();
    Hit(leftFoot);
    EXPECT_FALSE(bar->boostFilled());
    EXPECT_FALSE(bar->boostIsGreen());
    EXPECT_FALSE(IsGreen());
    EXPECT_FALSE(bar->flash->enabled);
    EXPECT_GT(bar->boostFill->FillAmount(), 0);  // the new fill's first step
    EXPECT_LT(bar->boostFill->FillAmount(), 0.05f);
}

TEST_F(BarsTest, AFullTurnFillsBothBarsAndKeepsAnArmedBarGreen) {
    Activate();
    // After 20 frames the bars are about a sixth full, so the turn arrives while both fills are
    // still running.
    Frames(20);
    bounce->OnPlayerRotates360Degrees.Raise();
    EXPECT_EQ(bar->boostFill->FillAmount(), 1);
    EXPECT_EQ(liftBar->liftFill->FillAmount(), 1);
    EXPECT_TRUE(bar->flash->enabled);
    EXPECT_TRUE(liftBar->flash->enabled);
    Frames(3);  // the running fills end without changing anything
    EXPECT_EQ(bar->boostFill->FillAmount(), 1);
    EXPECT_TRUE(bar->flash->enabled);
    bar->ActivateBoost();
    bounce->OnPlayerRotates360Degrees.Raise();
    EXPECT_TRUE(IsGreen());
}

TEST_F(BarsTest, TheLiftBarGivesOneLiftWhenFullAndRefills) {
    Activate();
    // A lift needs an earlier landing to push, so one is raised first; the tap below then fails
    // for the unfilled bar alone.
    rightFoot->OnFootHitsGroundTransform.Raise(rightFoot);
    liftBar->ActivateLift();  // filling: nothing
    EXPECT_EQ(lifts, 0);
    bounce->OnPlayerRotates360Degrees.Raise();
    liftBar->ActivateLift();
    EXPECT_EQ(lifts, 1);
    EXPECT_FALSE(liftBar->liftReady());
    EXPECT_LT(liftBar->liftFill->FillAmount(), 0.05f);
    EXPECT_FALSE(liftBar->flash->enabled);
    liftBar->ActivateLift();
    EXPECT_EQ(lifts, 1);
}

TEST_F(BarsTest, AFullLiftBarTappedBeforeAnyLandingStaysArmedAndLiftsOnceALandingCame) {
    Activate();
    bounce->OnPlayerRotates360Degrees.Raise();
    ASSERT_TRUE(liftBar->liftReady());
    liftBar->ActivateLift();  // no foot has landed: the lift cannot push
    EXPECT_EQ(lifts, 1);      // the bar asked...
    EXPECT_TRUE(liftBar->liftReady()) << "a tap that lifted nothing used the bar up";
    EXPECT_EQ(liftBar->liftFill->FillAmount(), 1);
    EXPECT_TRUE(liftBar->flash->enabled);

    rightFoot->OnFootHitsGroundTransform.Raise(rightFoot);
    liftBar->ActivateLift();  // ...and now it pushes and empties
    EXPECT_EQ(lifts, 2);
    EXPECT_FALSE(liftBar->liftReady());
    EXPECT_LT(liftBar->liftFill->FillAmount(), 0.05f);
}

TEST_F(BarsTest, NeitherBarFillsWhileTheClockIsStopped) {
    Activate();
    Frames(10);
    const float boostFill = bar->boostFill->FillAmount();
    Time::SetTimeScale(0);
    // At normal speed 100 frames would add about 0.83 to the fill.
    Frames(100);
    EXPECT_EQ(bar->boostFill->FillAmount(), boostFill);
}

}  // namespace
}  // namespace sf::test
