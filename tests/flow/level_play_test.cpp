// Playing the shipped level scene as a player meets it: the clock waits for the first tap, a
// pit loses the round, retry and restart start the level again, the developer overlay stays
// out of normal play, the finish marker and the tutorial hints, and the level after the last.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "flow/level_manager.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/time.hpp"
#include "platform/scene/camera.hpp"
#include "platform/scene/physics.hpp"
#include "platform/scene/screen.hpp"
#include "platform/scene/ui.hpp"
#include "scenery/parallax.hpp"
#include "support/level_run.hpp"
#include "ui/finish_marker.hpp"
#include "ui/ui_hint.hpp"

namespace sf::test {
namespace {

class LevelPlayTest : public ::testing::Test {
protected:
    LevelRun run;
    void Open(int level) {
        std::string error;
        ASSERT_TRUE(run.Start(level, &error)) << error;
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) run.Step();
    }
    // A touch on a UI element as a player makes it: down one frame, up the next.
    void Tap(const char* id) {
        run.TapDown(id);
        run.Step();
        run.TapUp(id);
        run.Step();
    }
    bool Active(const char* id) {
        GameObject* o = run.Find(id);
        return o && o->activeInHierarchy();
    }
    std::string Label(const char* id) {
        GameObject* o = run.Find(id);
        Text* t = o ? o->GetComponent<Text>() : nullptr;
        return t ? t->GetText() : "(no label)";
    }
    // Puts the body at a point (in the level's world) and lets physics take it from there.
    void PutBody(Vector3 at) {
        run.Player().transform().SetPosition(at);
        if (Rigidbody* body = run.Player().rb.Get()) body->SetVelocity({0, 0, 0});
    }
};

TEST_F(LevelPlayTest, TheClockStandsStillUntilTheFirstTapAndNoOverlayRuns) {
    Open(4);
    const double start = Time::Now();
    const Vector3 body = run.Player().transform().position();
    Steps(200);
    EXPECT_EQ(Time::Now(), start) << "game time passed before the first tap";
    EXPECT_TRUE(Time::Held());
    EXPECT_EQ(run.Player().transform().position().y, body.y);
    EXPECT_FALSE(Active("debug")) << "the developer overlay runs in normal play";
    Tap("tapSurface");
    Steps(30);
    EXPECT_GT(Time::Now(), start + 0.4);
    EXPECT_FALSE(Time::Held());
}

TEST_F(LevelPlayTest, InDeveloperModeF3ShowsTheOverlayAndTheClockStillWaitsForTheTap) {
    run.rt.SetDeveloperMode(true);
    Open(4);
    EXPECT_FALSE(Active("debug"));
    run.Key(Key::F3, true);
    Steps(1);
    run.Key(Key::F3, false);
    Steps(1);
    ASSERT_TRUE(Active("debug"));
    const double start = Time::Now();
    run.Key(Key::LeftShift, true);  // the speed key sets a time scale of 3...
    Steps(60);
    EXPECT_EQ(Time::Now(), start) << "...but the clock stays held until the tap";
    run.Key(Key::LeftShift, false);
    run.Key(Key::F3, true);
    Steps(1);
    EXPECT_FALSE(Active("debug"));
}

TEST_F(LevelPlayTest, AFallIntoAPitLosesTheRoundOnceAndRetryStartsTheSameLevel) {
    Open(3);  // Level 3 opens with a pit 10 m from the start
    Tap("tapSurface");
    Steps(30);
    PutBody({11.2f, 4.5f, 0});  // above the pit
    for (int i = 0; i < 240 && run.lost == 0; ++i) run.Step();
    ASSERT_EQ(run.lost, 1) << "the body at y " << run.Player().transform().position().y;
    Steps(200);
    EXPECT_EQ(run.lost, 1);
    EXPECT_EQ(run.won, 0);
    EXPECT_TRUE(Active("losePanel"));
    EXPECT_FALSE(Active("winPanel"));
    EXPECT_EQ(Label("loseReason"), "You fell into a pit.");
    ASSERT_EQ(run.analytics.events.size(), 2u);
    EXPECT_EQ(run.analytics.events[1],
              (RecordedProgression{ProgressionStatus::Complete, "Completed Level: 3", "Lost", true}));
    EXPECT_EQ(run.SavedLevel(), 3);

    Tap("retryButton");
    Steps(3);
    EXPECT_TRUE(Active("level3"));
    EXPECT_TRUE(Active("homePanel"));
    EXPECT_FALSE(Active("losePanel"));
    EXPECT_EQ(Label("levelNumber"), "3");
    EXPECT_TRUE(Time::Held()) << "the new round waits for its tap";
}

// Spikes under a ceiling: the body put against them loses the round, and the lose panel says so.
TEST_F(LevelPlayTest, SpikesLoseTheRoundAndThePanelSaysItWasTheSpikes) {
    Open(5);  // Level 5 has spikes under its ceilings
    Tap("tapSurface");
    Steps(30);
    GameObject* spikes = run.Find("level5/spikes0");
    ASSERT_NE(spikes, nullptr);
    for (int i = 0; i < 240 && run.lost == 0; ++i) {
        PutBody(spikes->transform().position());
        run.Step();
    }
    ASSERT_EQ(run.lost, 1);
    Steps(10);
    EXPECT_TRUE(Active("losePanel"));
    EXPECT_EQ(Label("loseReason"), "Ouch! The spikes got you.");
}

TEST_F(LevelPlayTest, TheRestartButtonStartsTheLevelAgainMidRound) {
    Open(3);
    Tap("tapSurface");
    Steps(90);
    ASSERT_TRUE(Active("restartButton"));
    const auto loads = run.rt.SceneLoads();
    Tap("restartButton");
    Steps(3);
    EXPECT_EQ(run.rt.SceneLoads(), loads + 1);
    EXPECT_TRUE(Active("level3"));
    EXPECT_TRUE(Active("homePanel"));
    EXPECT_EQ(run.SavedLevel(), 3);
    EXPECT_EQ(run.lost, 0);
    ASSERT_EQ(run.analytics.events.size(), 1u);  // the first round's start; no completion
}

TEST_F(LevelPlayTest, TheFinishMarkerPointsToTheFinishUntilItIsInView) {
    Open(1);
    Steps(2);
    auto* marker = run.Find("finishMarker")->GetComponent<FinishMarker>();
    auto* arrow = run.Find("finishArrow")->GetComponent<Image>();
    ASSERT_TRUE(marker && arrow);
    // Not over the home panel: it points once the round is in play.
    EXPECT_FALSE(marker->pointing());
    EXPECT_FALSE(arrow->enabled);
    Tap("tapSurface");
    Steps(2);
    EXPECT_TRUE(marker->pointing());
    EXPECT_TRUE(arrow->enabled);
    // The finish is to the right: the arrow sits at the right edge, pointing right.
    const Vector3 at = arrow->transform().position();
    EXPECT_GT(at.x, Screen::Width() * 0.75f);
    EXPECT_NEAR(std::abs(arrow->transform().rotation().PlanarAngle()), 0, 30);

    PutBody({23, 1.5f, 0});  // next to the finish
    Steps(90);              // the camera glides after it
    EXPECT_FALSE(marker->pointing());
    EXPECT_FALSE(arrow->enabled);
    // Nor over the result panel, wherever the finish is.
    PutBody({2, 1.5f, 0});
    Steps(90);
    EXPECT_TRUE(marker->pointing());
    run.rt.world().FindComponent<GameEvents>()->EndRound(false);
    Steps(2);
    EXPECT_FALSE(marker->pointing());
}

TEST_F(LevelPlayTest, LevelOneTeachesTheHoldButtonsAndEachBarTheFirstTimeItFills) {
    Open(1);  // the saved number of a fresh install
    Steps(2);
    EXPECT_TRUE(Active("holdHint"));
    EXPECT_FALSE(Active("boostHint"));
    Tap("tapSurface");
    auto* boostFlash = run.Find("boostFlash")->GetComponent<Image>();
    int boostHintAt = -1;
    for (int i = 0; i < 60 * 12 && boostHintAt < 0; ++i) {
        run.Step();
        if (Active("boostHint")) boostHintAt = i;
    }
    ASSERT_GE(boostHintAt, 0) << "no boost hint";
    EXPECT_TRUE(boostFlash->enabled) << "the hint came before the bar was full";
    Steps(60 * 7);
    EXPECT_FALSE(Active("boostHint")) << "a hint stays for a few seconds only";
    EXPECT_FALSE(Active("holdHint"));
}

TEST_F(LevelPlayTest, LaterLevelsShowNoHints) {
    Open(2);
    Tap("tapSurface");
    Steps(60 * 8);
    EXPECT_FALSE(Active("holdHint"));
    EXPECT_FALSE(Active("boostHint"));
    EXPECT_FALSE(Active("liftHint"));
}

// The background sets shown, as a bit mask over the ParallaxManager's named sets.
unsigned ShownBackgrounds(LevelRun& run) {
    auto* parallax = run.rt.world().FindComponent<ParallaxManager>();
    if (!parallax) return ~0u;
    unsigned mask = 0;
    for (std::size_t i = 0; i < parallax->sets.size() && i < 32; ++i)
        if (parallax->sets[i] && parallax->sets[i]->activeSelf()) mask |= 1u << i;
    return mask;
}

TEST(LevelPastTheLast, ShowsTheFirstLevelsGeometryAndBackgroundAndKeepsCounting) {
    unsigned firstBackground = 0;
    {
        LevelRun first;
        std::string error;
        ASSERT_TRUE(first.Start(1, &error)) << error;
        firstBackground = ShownBackgrounds(first);
    }
    ASSERT_NE(firstBackground, 0u) << "Level 1 shows no background";
    LevelRun run;
    std::string error;
    ASSERT_TRUE(run.Start(11, &error)) << error;
    EXPECT_TRUE(run.Find("level1")->activeSelf());
    EXPECT_EQ(ShownBackgrounds(run), firstBackground) << "Level 11 has a background of its own";
    Text* number = run.Find("levelNumber")->GetComponent<Text>();
    EXPECT_EQ(number->GetText(), "11");
    run.TapDown("tapSurface");
    run.Step();
    ASSERT_FALSE(run.analytics.events.empty());
    EXPECT_EQ(run.analytics.events[0].p1, "Started Level: 11");
}

class LevelStartTest : public ::testing::TestWithParam<int> {};

TEST_P(LevelStartTest, TheBodyStartsInsideTheView) {
    LevelRun run;
    std::string error;
    ASSERT_TRUE(run.Start(GetParam(), &error)) << error;
    run.Step();
    Camera* camera = Camera::Main();
    ASSERT_NE(camera, nullptr);
    const float w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
    const Vector3 centre = run.Player().transform().position();
    // The body's extent: a little over half its height round its centre.
    for (Vector3 d : {Vector3{-0.8f, -0.9f, 0}, Vector3{0.8f, 0.9f, 0}}) {
        const Vector3 p = camera->WorldToScreenPoint(centre + d);
        EXPECT_GE(p.x, 0);
        EXPECT_LE(p.x, w);
        EXPECT_GE(p.y, 0);
        EXPECT_LE(p.y, h);
    }
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, LevelStartTest, ::testing::Range(1, 11),
                         [](const ::testing::TestParamInfo<int>& i) { return "level" + std::to_string(i.param); });

}  // namespace
}  // namespace sf::test
