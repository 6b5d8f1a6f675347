// The home, win and tap screens, and the HUD manager's panels and counters.
#include <gtest/gtest.h>

#include <memory>

#include "analytics/ga_data_event_manager.hpp"
#include "flow/game_events.hpp"
#include "flow/game_play_manager.hpp"
#include "flow/level_manager.hpp"
#include "flow/pref_keys.hpp"
#include "flow/save_data.hpp"
#include "flow/services.hpp"
#include "platform/core/game_object.hpp"
#include "platform/runtime/prefs.hpp"
#include "platform/core/time.hpp"
#include "platform/scene/tween.hpp"
#include "platform/scene/ui.hpp"
#include "player/rotation_input.hpp"
#include "support/game_fixture.hpp"
#include "ui/ui_home_manager.hpp"
#include "ui/ui_manager.hpp"

namespace sf::test {
namespace {

// Builds small scenes in code and checks what the home, win and HUD screens show when a round
// starts, is won or is lost. The base fixture supplies the events, a canvas and a level manager
// with one level; the derived fixtures add the screen under test. Most managers are created on an
// inactive object, get their fields, and are activated last, so they come alive fully wired. Tests
// then raise events or call the screen directly and read back label texts, active flags and
// running tweens, stepping frames where time matters.
class ScreensTest : public ::testing::Test, public GameFixture {
protected:
    GameEvents* events = nullptr;
    GamePlayManager* gate = nullptr;
    LevelManager* levels = nullptr;
    Level level;
    Score score;
    JumpsCount jumps;
    GameObject* canvas = nullptr;

    // Deactivates the object before adding the component, so the caller can fill in the fields
    // first. The caller has to call SetActive(true) once the wiring is done.
    template <class T>
    T* Inactive(const std::string& name, GameObject* parent = nullptr) {
        GameObject* go = rt.world().CreateObject(name);
        if (parent) go->transform().SetParent(&parent->transform(), false);
        go->SetActive(false);
        return go->AddComponent<T>();
    }
    Text* Label(const std::string& name, const std::string& text, GameObject* parent = nullptr) {
        GameObject* go = rt.world().CreateObject(name);
        // Without a parent the label goes under the canvas, so that has to exist already: derived
        // fixtures call ScreensTest::SetUp before making labels.
        go->transform().SetParent(&(parent ? parent : canvas)->transform(), false);
        auto* t = go->AddComponent<Text>();
        t->SetText(text);
        return t;
    }

    void SetUp() override {
        Add<GADataEventManager>("analytics");
        Add<SaveData>("save");
        events = Add<GameEvents>("events");
        canvas = rt.world().CreateObject("canvas");
        canvas->AddComponent<Canvas>();
        level.number = 7;
        auto* lm = Inactive<LevelManager>("levels");
        lm->levelList.push_back(&rt.world().CreateObject("level0")->transform());
        lm->levelsData.push_back(&level);
        // Both lists hold one entry, at index 0, and the stored level is 0 too. The displayed
        // number is a separate value, 7 here, so a test can tell which of the two a screen used.
        Prefs::SetInt(PrefKeys::LEVEL, 0);
        lm->gameObject().SetActive(true);
        levels = lm;
    }
    // Needs `events` from SetUp and a home manager made by the caller. The gate is set before the
    // flow service is activated, because the service takes a pointer to it.
    void Wire(UiHomeManager* home) {
        gate = Add<GamePlayManager>("gate");
        gate->uiHome = home;
        gate->gameEvents = events;
        auto* flow = Inactive<GameFlowService>("flow");
        flow->gameEvents = events;
        flow->gamePlayManager = gate;
        flow->gameObject().SetActive(true);
    }
};

TEST_F(ScreensTest, TheHomePanelShowsTheLevelNumberAndEveryTapRaisesTapToPlay) {
    auto* home = Inactive<UiHomeManager>("home");
    home->levelManager = levels;
    home->homePanel = rt.world().CreateObject("homePanel");
    home->homePanel->SetActive(false);
    home->currentLevelNumber = Label("levelNumber", "?");
    home->tutorialButton = Add<TutorialButton>("tap");
    home->gameObject().SetActive(true);
    Wire(home);
    int taps = 0;
    home->OnTapToPlay.Add(nullptr, [&] { ++taps; });
    Frames(1);
    EXPECT_TRUE(home->homePanel->activeSelf());
    EXPECT_EQ(home->currentLevelNumber->GetText(), "7");
    home->tutorialButton->OnButtonDown.Raise();
    EXPECT_FALSE(home->homePanel->activeSelf());
    EXPECT_EQ(Time::TimeScale(), 1);
    // The panel is already hidden by the first tap, yet this second one still raises OnTapToPlay,
    // which gives the count of 2.
    home->TapToPlay();
    EXPECT_EQ(taps, 2);
}

class WinScreenTest : public ScreensTest {
protected:
    UiWinManager* win = nullptr;
    void SetUp() override {
        ScreensTest::SetUp();
        win = Inactive<UiWinManager>("win");
        win->gameEvents = events;
        win->jumpsCount = Label("jumps", "-");
        win->scoreText = Label("score", "-");
        win->currentLevelText = Label("level", "-");
        win->levelManager = levels;
        win->jumpsCountData = &jumps;
        win->score = &score;
        win->gameObject().SetActive(true);
        Frames(1);
        // These values change after the screen has started and run a frame. A win screen that
        // copied them at start would show level 7 instead of 3.
        jumps.SetValue(12);
        score.SetValue(5);
        level.number = 3;
    }
};

// No frame runs after EndRound, so the three labels have to be filled while the event is being
// raised.
TEST_F(WinScreenTest, AWonRoundWritesBouncesScoreAndLevel) {
    events->EndRound(true);
    EXPECT_EQ(win->jumpsCount->GetText(), "12");
    EXPECT_EQ(win->scoreText->GetText(), "5");
    EXPECT_EQ(win->currentLevelText->GetText(), "3");
}

// The scores are 12 and 5 by now, so labels still reading "-" show that the win screen ignores a
// lost round.
TEST_F(WinScreenTest, ALostRoundLeavesTheLabelsAlone) {
    events->EndRound(false);
    EXPECT_EQ(win->jumpsCount->GetText(), "-");
    EXPECT_EQ(win->scoreText->GetText(), "-");
}

// The HUD manager with its panels, labels and icons.
class HudTest : public ScreensTest {
protected:
    UiManager* ui = nullptr;
    UiHomeManager* home = nullptr;
    int started = 0;
    void SetUp() override {
        ScreensTest::SetUp();
        // This home manager gets no panel, label or button; the HUD tests need it for the gate and
        // for TapToPlay.
        home = Add<UiHomeManager>("home");
        Wire(home);
        ui = Inactive<UiManager>("ui");
        // The loop goes over the addresses of the four pointer fields, so each field receives its
        // own new object. The start panel is the one left active.
        for (auto* panel : {&ui->hudPanel, &ui->startPanel, &ui->winPanel, &ui->losePanel}) *panel = rt.world().CreateObject("panel");
        ui->hudPanel->SetActive(false);
        ui->winPanel->SetActive(false);
        ui->losePanel->SetActive(false);
        ui->icnCollectible = Add<Image>("coinIcon");
        ui->txtCollectible = Label("coins", "");
        ui->icnXp = Add<Image>("xpIcon");
        ui->txtXp = Label("xp", "41");
        GameObject* winBox = rt.world().CreateObject("winBox");
        ui->txtWinCollectible = Label("winCoins", "none", winBox);
        GameObject* loseBox = rt.world().CreateObject("loseBox");
        ui->_loseCollectibleTxt = Label("loseCoins", "none", loseBox);
        ui->score = &score;
        // Set before the HUD is activated, so a label reading "0" in the tests proves the old 9 is
        // not carried over.
        score.SetValue(9);  // left from the previous round
        ui->gameObject().SetActive(true);
        auto* ui_registry = Inactive<UIService>("uiService");
        ui_registry->uiManager = ui;
        ui_registry->gameObject().SetActive(true);
        events->OnGameStarted.Add(nullptr, [this] { ++started; });
        Frames(1);
    }
};

// The collectible count is kept apart from the score: after a score of 5 the first collectible
// shows "1x", not "6x". Whichever changed last owns the label, so the next score replaces it with
// "6".
TEST_F(HudTest, TheCoinLabelShowsTheScoreFromZeroAndCountsCollectiblesWithAnX) {
    EXPECT_EQ(ui->txtCollectible->GetText(), "0");
    score.SetValue(4);
    score.SetValue(5);
    EXPECT_EQ(ui->txtCollectible->GetText(), "5");
    ui->AddCollectible();
    EXPECT_EQ(ui->txtCollectible->GetText(), "1x");
    score.SetValue(6);
    EXPECT_EQ(ui->txtCollectible->GetText(), "6");
}

TEST_F(HudTest, StartingShowsTheHudHidesTheStartPanelAndStartsTheRound) {
    ui->OnStartBtnClicked();
    EXPECT_TRUE(ui->hudPanel->activeSelf());
    EXPECT_FALSE(ui->startPanel->activeSelf());
    EXPECT_EQ(started, 1);
    ASSERT_EQ(analytics.events.size(), 1u);
    // The event carries the stored level 0, not the displayed number 7.
    EXPECT_EQ(analytics.events[0].p1, "Started Level: 0");
}

// The label's own text is the counter: "41" becomes "42", and text that is no number counts as 0,
// so "lots" becomes "1".
TEST_F(HudTest, AddXpCountsOnAndPunchesTheLabelAndItsIcon) {
    ui->AddXp();
    EXPECT_EQ(ui->txtXp->GetText(), "42");
    EXPECT_EQ(Tween::RunningOn(ui->txtXp->gameObject()), 1);
    EXPECT_EQ(Tween::RunningOn(ui->icnXp->gameObject()), 1);
    ui->txtXp->SetText("lots");
    ui->AddXp();
    EXPECT_EQ(ui->txtXp->GetText(), "1");
}

// The second punch replaces the running one, leaving one tween, and takes the enlarged scale as
// its rest value. After 30 more frames, 0.5 s, the label settles at `mid` rather than back at 1.
TEST_F(HudTest, ASecondPunchStartsFromTheScaleAtThatMomentAndSettlesThere) {
    ui->AddCollectible();
    Frames(6);  // 0.1 s into the first punch
    const float mid = ui->txtCollectible->transform().localScale().x;
    ASSERT_GT(mid, 1);
    ui->AddCollectible();
    EXPECT_EQ(Tween::RunningOn(ui->txtCollectible->gameObject()), 1);
    Frames(30);
    EXPECT_NEAR(ui->txtCollectible->transform().localScale().x, mid, 1e-4);
}

// Six collectibles share 3 s, which makes 0.5 s a step at 60 frames a second. After 29 frames
// (0.48 s) the label still says "1x", after 31 (0.52 s) "2x", and after 181 (3.02 s) the full
// "6x".
TEST_F(HudTest, TheWinCountUpTakesTheWholeDelayWhateverTheTotal) {
    home->TapToPlay();  // won after the first tap: the clock keeps running
    for (int i = 0; i < 6; ++i) ui->AddCollectible();
    events->EndRound(true);
    EXPECT_TRUE(ui->winPanel->activeSelf());
    EXPECT_EQ(ui->txtWinCollectible->GetText(), "1x");
    Frames(29);
    EXPECT_EQ(ui->txtWinCollectible->GetText(), "1x");
    Frames(2);  // 0.5 s
    EXPECT_EQ(ui->txtWinCollectible->GetText(), "2x");
    Frames(150);
    EXPECT_EQ(ui->txtWinCollectible->GetText(), "6x");
    EXPECT_EQ(ui->_loseCollectibleTxt->GetText(), "none");
}

// With nothing collected the panel still opens, but the label keeps its old text instead of
// showing "0x".
TEST_F(HudTest, ACountUpOfNothingShowsNothingAndACountUpWaitsForTheClock) {
    events->EndRound(false);
    EXPECT_TRUE(ui->losePanel->activeSelf());
    EXPECT_EQ(ui->_loseCollectibleTxt->GetText(), "none");
}

TEST_F(HudTest, ACountUpWaitsWhileTheClockIsStopped) {
    ui->AddCollectible();
    ui->AddCollectible();
    events->EndRound(true);
    Time::SetTimeScale(0);
    // 300 frames would be 5 s, enough to finish the count, but with the time scale at 0 it stays
    // on its first step.
    Frames(300);
    EXPECT_EQ(ui->txtWinCollectible->GetText(), "1x");
    Time::SetTimeScale(1);
    // Two collectibles make each step 1.5 s, and 95 frames are about 1.58 s, just past the second
    // step.
    Frames(95);
    EXPECT_EQ(ui->txtWinCollectible->GetText(), "2x");
}

TEST_F(HudTest, TheTapSurfaceTakesOneTouchAndTheNextReachesWhatLiesBelow) {
    // A button below, and the tap surface over the whole screen.
    GameObject* below = rt.world().CreateObject("below");
    below->transform().SetParent(&canvas->transform(), false);
    auto* rect = below->AddComponent<RectTransform>();
    rect->anchorMin = {0, 0};
    rect->anchorMax = {1, 1};
    rect->sizeDelta = {0, 0};
    below->AddComponent<Image>();
    int belowPressed = 0;
    auto* button = below->AddComponent<TutorialButton>();
    button->OnButtonDown.Add(nullptr, [&] { ++belowPressed; });
    GameObject* surface = rt.world().CreateObject("tapSurface");
    surface->transform().SetParent(&canvas->transform(), false);
    auto* full = surface->AddComponent<RectTransform>();
    // Anchors from 0 to 1 with no extra size stretch both rectangles over the canvas, so the one
    // touch point lies inside each. The surface is added to the canvas after the button and so
    // lies on top.
    full->anchorMin = {0, 0};
    full->anchorMax = {1, 1};
    full->sizeDelta = {0, 0};
    surface->AddComponent<Image>();
    surface->AddComponent<UiTapToStart>();
    Frames(1);
    for (int touch = 0; touch < 2; ++touch) {
        // Press and release get a frame each, so the first touch is fully handled, and the surface
        // hidden, before the second begins.
        rt.QueueInput({InputEvent::Type::PointerDown, Key::Unknown, 1, 540, 960});
        Frames(1);
        rt.QueueInput({InputEvent::Type::PointerUp, Key::Unknown, 1, 540, 960});
        Frames(1);
    }
    EXPECT_EQ(started, 1);
    EXPECT_FALSE(surface->activeSelf());
    // Two presses were sent: the first started the round and stopped at the surface, the second
    // reached the button. A surface that let touches through would give 2 here.
    EXPECT_EQ(belowPressed, 1);
}

}  // namespace
}  // namespace sf::test
