// The finish: who ends a round there, when, and what is saved.
#include <gtest/gtest.h>

#include "analytics/ga_data_event_manager.hpp"
#include "collectables/particle_pooler.hpp"
#include "flow/end_game.hpp"
#include "flow/game_play_manager.hpp"
#include "flow/pref_keys.hpp"
#include "flow/save_data.hpp"
#include "flow/services.hpp"
#include "platform/core/game_object.hpp"
#include "platform/runtime/prefs.hpp"
#include "platform/core/time.hpp"
#include "platform/scene/physics.hpp"
#include "support/game_fixture.hpp"
#include "ui/ui_home_manager.hpp"

namespace sf::test {
namespace {

// Follows a round from the moment a collider enters the finish to the saved level and the win
// event. SetUp wires the events, the home screen, the play manager, the flow service and a
// confetti pool, then places a finish with level id 6 and a tagged player. Tests call
// TriggerEntered or press K, run a number of frames and read the win count, the LEVEL preference,
// the analytics events and the active confetti. Entering the finish schedules its effects over two
// seconds, while K in developer mode ends the round at once.
class EndGameTest : public ::testing::Test, public GameFixture {
protected:
    EndGame* finish = nullptr;
    GameEvents* events = nullptr;
    UiHomeManager* home = nullptr;
    ConfetiPooler* confetti = nullptr;
    GameObject* player = nullptr;
    int won = 0;

    void SetUp() override {
        Add<GADataEventManager>("analytics");
        Add<SaveData>("save");
        events = Add<GameEvents>("events");
        home = Add<UiHomeManager>("home");
        auto* gate = Add<GamePlayManager>("gate");
        gate->uiHome = home;
        gate->gameEvents = events;
        GameObject* services = rt.world().CreateObject("services");
        // Kept inactive until its fields are set, so the service does not come alive with its
        // references still empty. The confetti pool is built in the same way.
        services->SetActive(false);
        auto* flow = services->AddComponent<GameFlowService>();
        flow->gameEvents = events;
        flow->gamePlayManager = gate;
        services->SetActive(true);
        events->OnPlayerWon.Add(nullptr, [this] { ++won; });

        GameObject* bit = rt.world().CreateObject("confetti");
        bit->SetActive(false);
        bit->AddComponent<ConfetiEffect>();
        GameObject* pool = rt.world().CreateObject("confettiPool");
        pool->SetActive(false);
        confetti = pool->AddComponent<ConfetiPooler>();
        confetti->pools = {{"Confeti", 4, bit->GetComponent<ConfetiEffect>()}};
        pool->SetActive(true);

        GameObject* f = rt.world().CreateObject("finish");
        f->transform().SetPosition({20, 3});
        f->AddComponent<BoxCollider>()->SetIsTrigger(true);
        finish = f->AddComponent<EndGame>();
        // Above the default saved level of 1, so a finished round stores 6 itself rather than the
        // level after the one played.
        finish->levelId = 6;
        finish->confetiSpawnPos = &rt.world().CreateObject("confettiPoint")->transform();

        player = rt.world().CreateObject("player");
        player->SetTag("Player");
        player->AddComponent<SphereCollider>();
        // Lets the new components start before a test acts on them.
        Frames(1);
    }
    int ConfettiShowing() {
        int n = 0;
        for (ConfetiEffect* c : confetti->PoolDictionary["Confeti"]) n += c->gameObject().activeSelf() ? 1 : 0;
        return n;
    }
    // The fallback of 1 means that a result of 1 stands for nothing saved yet in tests that do not
    // set the preference.
    int Saved() { return Prefs::GetInt(PrefKeys::LEVEL, 1); }
};

TEST_F(EndGameTest, APlayerIsDrawnInAndShrinksConfettiFollowsAndTheRoundIsWonAfterTwoSeconds) {
    home->TapToPlay();
    finish->TriggerEntered(*player->GetComponent<Collider>());
    Frames(20);  // 0.33 s
    EXPECT_NEAR(player->transform().position().x, 20, 1e-3);
    EXPECT_NEAR(player->transform().localScale().x, 0, 1e-3);
    EXPECT_EQ(ConfettiShowing(), 0);
    Frames(5);  // past 0.4 s
    EXPECT_EQ(ConfettiShowing(), 1);
    Frames(90);  // 1.9 s
    EXPECT_EQ(won, 0);
    EXPECT_EQ(Saved(), 1);
    // Brings the total to 20 + 5 + 90 + 7 = 122 frames, or 2.03 s, just past the two-second mark.
    Frames(7);
    EXPECT_EQ(won, 1);
    EXPECT_EQ(Saved(), 6);
    // Stops the test if no event arrived, because the next line indexes the first one.
    ASSERT_EQ(analytics.events.size(), 1u);
    EXPECT_EQ(analytics.events[0].p1, "Completed Level: 6");  // the level number was saved first
}

TEST_F(EndGameTest, OnlyTheTagPlayerCounts) {
    home->TapToPlay();
    GameObject* ground = rt.world().CreateObject("ground");
    ground->SetTag("Ground");
    ground->AddComponent<BoxCollider>();
    finish->TriggerEntered(*ground->GetComponent<Collider>());
    // 150 frames are 2.5 s, longer than the wait after a real entry, so a late round end would
    // show.
    Frames(150);
    EXPECT_EQ(won, 0);
    EXPECT_EQ(ConfettiShowing(), 0);
    EXPECT_EQ(Saved(), 1);
}

TEST_F(EndGameTest, TwoEntriesGiveTwoBurstsAndTwoSavesButOneRoundEnd) {
    home->TapToPlay();
    finish->TriggerEntered(*player->GetComponent<Collider>());
    Frames(10);
    finish->TriggerEntered(*player->GetComponent<Collider>());
    // The second entry came at frame 10 and is due at about frame 130; the run lasts to frame 160,
    // so both scheduled ends fall inside it.
    Frames(150);
    EXPECT_EQ(ConfettiShowing(), 2);
    EXPECT_EQ(won, 1);
    EXPECT_EQ(analytics.events.size(), 1u);
    EXPECT_EQ(Saved(), 6);
}

// Progress only moves forward: a finish naming the level played, or one before it, stores the
// next level instead.
TEST_F(EndGameTest, AFinishNeverStoresALevelAtOrBeforeTheOnePlayed) {
    struct Case {
        int playing, levelId, saved;
    };
    // With {5, 6}, 6 lies ahead of 5 and is stored as it is; with {7, 6} it does not, so 7 + 1 = 8
    // is stored. The last case has no next int, so the level stays at the maximum instead of
    // overflowing.
    const Case cases[] = {{1, 6, 6}, {5, 6, 6}, {6, 6, 7}, {7, 6, 8}, {0, 1, 1}, {3, -1, 4},
                          {2147483647, 5, 2147483647}};
    rt.SetDeveloperMode(true);
    for (const Case& c : cases) {
        SCOPED_TRACE("playing " + std::to_string(c.playing) + ", levelId " + std::to_string(c.levelId));
        Prefs::SetInt(PrefKeys::LEVEL, c.playing);
        GameObject* f = rt.world().CreateObject("finish2");
        f->SetActive(false);
        auto* second = f->AddComponent<EndGame>();
        second->levelId = c.levelId;
        f->SetActive(true);
        // The first finish would answer K too and save by its own level id.
        finish->gameObject().SetActive(false);
        Frames(1);  // the second finish starts at this saved level
        rt.QueueInput({InputEvent::Type::KeyDown, Key::K});
        Frames(1);
        EXPECT_EQ(Saved(), c.saved);
        // Without the release, the next case would not see a fresh press of K.
        rt.QueueInput({InputEvent::Type::KeyUp, Key::K});
        // A finish left alive would react to the next case's K with an outdated level.
        rt.world().Destroy(f);
        Frames(1);
    }
}

TEST_F(EndGameTest, TheKKeyDoesNothingOutsideDeveloperMode) {
    home->TapToPlay();
    rt.QueueInput({InputEvent::Type::KeyDown, Key::K});
    Frames(150);
    EXPECT_EQ(won, 0);
    EXPECT_EQ(analytics.events.size(), 0u);
}

TEST_F(EndGameTest, TheKKeyEndsTheRoundAtOnceAndBeforeTheTapStopsTheClock) {
    rt.SetDeveloperMode(true);
    rt.QueueInput({InputEvent::Type::KeyDown, Key::K});
    Frames(1);
    EXPECT_EQ(won, 1);
    EXPECT_EQ(Saved(), 6);
    EXPECT_EQ(Time::TimeScale(), 0);
    // K ends the round without the confetti that an entry schedules.
    EXPECT_EQ(ConfettiShowing(), 0);
}

TEST_F(EndGameTest, KDuringTheWaitEndsTheRoundAndTheScheduledEndOnlySavesAgain) {
    home->TapToPlay();
    finish->TriggerEntered(*player->GetComponent<Collider>());
    // Half a second in: the entry's confetti is already due, its round end is not.
    Frames(30);
    rt.SetDeveloperMode(true);
    rt.QueueInput({InputEvent::Type::KeyDown, Key::K});
    Frames(1);
    EXPECT_EQ(won, 1);
    Prefs::SetInt(PrefKeys::LEVEL, 2);  // so that the second save shows
    // Runs to about 2.5 s after the entry, past its scheduled end, which must save but raise
    // neither a second win nor a second analytics event.
    Frames(120);
    EXPECT_EQ(won, 1);
    EXPECT_EQ(analytics.events.size(), 1u);
    EXPECT_EQ(Saved(), 6);
}

}  // namespace
}  // namespace sf::test
