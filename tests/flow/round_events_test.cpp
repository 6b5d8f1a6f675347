/*
 * Checks the round flow by calling its components directly and comparing what they raise and
 * report. Set-up builds one world per test, joins the pause gate to the home panel and the round
 * events, and hooks counters to the events. Tests then start, end or unpause rounds and read the
 * counters, the recorded analytics and the time scale. The last four build extra objects to check
 * which instance stays alive when a component is duplicated or its scene unloaded.
 */
#include <gtest/gtest.h>

#include "analytics/ga_data_event_manager.hpp"
#include "flow/game_play_manager.hpp"
#include "flow/save_data.hpp"
#include "flow/services.hpp"
#include "support/game_fixture.hpp"

namespace sf::test {
namespace {

class RoundEventsTest : public ::testing::Test, public GameFixture {
protected:
    SaveData* save = nullptr;
    GameEvents* events = nullptr;
    GamePlayManager* gate = nullptr;
    UiHomeManager* home = nullptr;
    // These count calls, so a test can tell an event raised once from one raised twice; googletest
    // makes a new fixture object per test, so they start at 0.
    int won = 0, lost = 0, started = 0, unpaused = 0;

    void SetUp() override {
        Add<GADataEventManager>("analytics");
        save = Add<SaveData>("save");
        events = Add<GameEvents>("events");
        home = Add<UiHomeManager>("home");
        gate = Add<GamePlayManager>("gate");
        // No scene file fills these references here, so they are set by hand before the first
        // frame runs.
        gate->uiHome = home;
        gate->gameEvents = events;
        events->OnPlayerWon.Add(nullptr, [this] { ++won; });
        events->OnPlayerLost.Add(nullptr, [this] { ++lost; });
        events->OnGameStarted.Add(nullptr, [this] { ++started; });
        gate->OnGameUnpaused.Add(nullptr, [this] { ++unpaused; });
        Frames(1);
    }
};

TEST_F(RoundEventsTest, ARoundEndsOnceAndReportsTheSavedLevel) {
    save->SaveLevelFinished(7);
    events->EndRound(true);
    // The round is already over, so this call must neither raise the lost event nor add a second
    // record.
    events->EndRound(false);
    EXPECT_EQ(won, 1);
    EXPECT_EQ(lost, 0);
    // An assertion that stops the test, since indexing an empty list below would be undefined.
    ASSERT_EQ(analytics.events.size(), 1u);
    EXPECT_EQ(analytics.events[0], (RecordedProgression{ProgressionStatus::Complete, "Completed Level: 7", "Won", true}));
}

TEST_F(RoundEventsTest, StartAndLostEventsCarryTheExactTexts) {
    save->SaveLevelFinished(7);
    events->StartRound();
    // Unlike ending, starting is not limited to once: two calls give two equal records and raise
    // the event twice.
    events->StartRound();
    events->EndRound(false);
    ASSERT_EQ(analytics.events.size(), 3u);
    EXPECT_EQ(analytics.events[0], (RecordedProgression{ProgressionStatus::Start, "Started Level: 7", "", false}));
    EXPECT_EQ(analytics.events[1], analytics.events[0]);
    // A lost round is also reported as Complete; only the second text tells it from a win.
    EXPECT_EQ(analytics.events[2], (RecordedProgression{ProgressionStatus::Complete, "Completed Level: 7", "Lost", true}));
    EXPECT_EQ(started, 2);
    EXPECT_EQ(lost, 1);
}

TEST_F(RoundEventsTest, NegativeLevelsAreWrittenWithAMinusSign) {
    // Stores 0 - 1 = -1, which the event text must show unclamped.
    save->SetManualLevel(0);
    events->StartRound();
    EXPECT_EQ(analytics.events.at(0).p1, "Started Level: -1");
}

TEST_F(RoundEventsTest, EndRoundBeforeAnyStartStillReports) {
    events->EndRound(false);
    EXPECT_EQ(lost, 1);
    // Nothing was saved, so the level is the default, 1.
    EXPECT_EQ(analytics.events.at(0).p1, "Completed Level: 1");
}

TEST_F(RoundEventsTest, AWinAfterTheFirstTapLeavesTheClockRunning) {
    home->TapToPlay();
    EXPECT_EQ(unpaused, 1);
    EXPECT_EQ(Time::TimeScale(), 1);
    events->EndRound(true);
    EXPECT_EQ(Time::TimeScale(), 1);
}

TEST_F(RoundEventsTest, AWinBeforeTheFirstTapStopsTheClockUntilTheTap) {
    events->EndRound(true);
    EXPECT_EQ(Time::TimeScale(), 0);
    home->TapToPlay();
    EXPECT_EQ(Time::TimeScale(), 1);
    EXPECT_EQ(unpaused, 1);
}

TEST_F(RoundEventsTest, ASecondGameSettingsDestroysItselfUntilTheFirstIsGone) {
    GameObject* first = rt.world().CreateObject("first");
    first->AddComponent<GameSettings>();
    EXPECT_EQ(Time::TargetFrameRate(), 60);
    EXPECT_EQ(Time::VSyncCount(), 0);
    // 30 serves as a marker: had the second component applied its settings, the rate would be back
    // at 60.
    Time::SetTargetFrameRate(30);
    GameObject* second = rt.world().CreateObject("second");
    second->AddComponent<GameSettings>();
    EXPECT_FALSE(second->IsAlive());
    EXPECT_EQ(Time::TargetFrameRate(), 30);  // changed nothing
    Destroy(first);
    GameObject* third = rt.world().CreateObject("third");
    third->AddComponent<GameSettings>();
    EXPECT_TRUE(third->IsAlive());
    EXPECT_EQ(Time::TargetFrameRate(), 60);
}

TEST_F(RoundEventsTest, ARegistryOfAnUnloadedSceneCountsAsNone) {
    auto* first = Add<GameFlowService>("flow");
    EXPECT_EQ(GameFlowService::Instance.Get(), first);
    rt.world().UnloadScenes();
    rt.world().AddScene("next", "", 2);
    auto* next = Add<GameFlowService>("flow");
    // A stale registration of the first service would show here as Instance not giving the new
    // one.
    EXPECT_EQ(GameFlowService::Instance.Get(), next);
    EXPECT_TRUE(next->IsAlive());
}

TEST_F(RoundEventsTest, PersistentRootKeepsItsObjectAcrossLoads) {
    GameObject* keep = rt.world().CreateObject("keep");
    keep->AddComponent<PersistentRoot>();
    GameObject* child = rt.world().CreateObject("child");
    // The child has no PersistentRoot itself and is attached after the parent got its own, so it
    // survives through its parent alone.
    child->transform().SetParent(&keep->transform());
    rt.world().UnloadScenes();
    EXPECT_TRUE(keep->IsAlive());
    EXPECT_TRUE(child->IsAlive());
}

TEST_F(RoundEventsTest, ASecondAnalyticsComponentDestroysItsOwnObject) {
    GADataEventManager* first = GADataEventManager::instance.Get();
    GameObject* second = rt.world().CreateObject("analytics2");
    second->AddComponent<GADataEventManager>();
    EXPECT_FALSE(second->IsAlive());
    EXPECT_EQ(GADataEventManager::instance.Get(), first);
    // Survival comes with the analytics component here, as the test adds no PersistentRoot.
    EXPECT_TRUE(first->gameObject().SurvivesSceneLoad());
}

}  // namespace
}  // namespace sf::test
