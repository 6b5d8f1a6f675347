// The settings panel of the home panel, played on the shipped level scene: the sound switch
// sets the mixer's master volume at once and is kept across a restart, the vibration switch
// starts and stops the pulses, "reset progress" asks first, every control is a thumb-sized
// target, and the back key closes the panels from the top.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "flow/game_events.hpp"
#include "flow/pref_keys.hpp"
#include "platform/core/random.hpp"
#include "platform/render/haptics.hpp"
#include "platform/scene/ui.hpp"
#include "platform/storage/key_value_store.hpp"
#include "player/player_bounce_manager.hpp"
#include "player/player_lift_manager.hpp"
#include "player/value_assets.hpp"
#include "phone_play.hpp"

namespace sf::test {
namespace {

namespace fs = std::filesystem;

class SettingsTest : public ::testing::Test, public PhonePlay {
protected:
    RecordingHaptics haptics;
    void SetUp() override {
        Haptics::Install(&haptics);
        std::string error;
        ASSERT_TRUE(OpenWindow(&error)) << error;
        ASSERT_TRUE(Start(0, &error)) << error;
    }
    void TearDown() override { Haptics::Install(nullptr); }
    int Stored(const std::string& key) { return store.Get(key, -99); }
    std::string Label(const char* id) { return Find(id)->GetComponent<Text>()->GetText(); }
    bool RoundStarted() { return !Find("tapSurface")->activeSelf() || !rt.clock().held; }
    float Bounces() {
        std::string ignored;
        auto* jumps = dynamic_cast<JumpsCount*>(rt.content().GetAsset("jumpsCount", &ignored));
        return jumps ? jumps->Value() : -1;
    }
};

// Two runs one after the other on the same save file, as two launches of the game.
TEST(SoundSetting, TheSwitchSetsTheMasterVolumeAtOnceAndIsKeptAcrossARestart) {
    const fs::path folder = fs::temp_directory_path() / ("springfoot-settings-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    {
        // A fresh save: the sound is off.
        PhonePlay first;
        std::unique_ptr<KeyValueStore> file = SqliteKeyValueStore::Open(folder / "progress.db");
        first.rt.SetStore(file.get());
        std::string error;
        ASSERT_TRUE(first.Start(0, &error)) << error;
        EXPECT_EQ(first.MasterVolume(), -80.f);
        first.Tap("settingsMenu/settingsButton");
        ASSERT_TRUE(first.Shown("settingsMenu/settingsPanel"));
        EXPECT_EQ(first.Find("settingsMenu/soundState")->GetComponent<Text>()->GetText(), "OFF");
        first.TapDown("settingsMenu/soundSwitch");
        first.Step();
        first.TapUp("settingsMenu/soundSwitch");
        first.Step();  // the click: the volume follows in the same frame
        EXPECT_EQ(first.MasterVolume(), 0.f);
        EXPECT_EQ(first.Find("settingsMenu/soundState")->GetComponent<Text>()->GetText(), "ON");
        EXPECT_EQ(file->Get(PrefKeys::SOUND_STATE, -1), 1);
        EXPECT_EQ(file->Get(PrefKeys::VIBRATION_STATE, -1), -1);  // the other setting is untouched
        first.rt.SetStore(nullptr);
    }
    {
        // The next run starts with the sound on and can switch it off again.
        PhonePlay second;
        std::unique_ptr<KeyValueStore> file = SqliteKeyValueStore::Open(folder / "progress.db");
        second.rt.SetStore(file.get());
        std::string error;
        ASSERT_TRUE(second.Start(0, &error)) << error;
        EXPECT_EQ(second.MasterVolume(), 0.f);
        second.Tap("settingsMenu/settingsButton");
        EXPECT_EQ(second.Find("settingsMenu/soundState")->GetComponent<Text>()->GetText(), "ON");
        second.Tap("settingsMenu/soundSwitch");
        EXPECT_EQ(second.MasterVolume(), -80.f);
        EXPECT_EQ(file->Get(PrefKeys::SOUND_STATE, -1), 0);
        second.rt.SetStore(nullptr);
    }
    fs::remove_all(folder);
}

// Level 1 played by its recorded route, with the vibration switched on or off on the home
// panel first (the clock is held until the route's first tap, so the taps change nothing else).
struct VibrationCase {
    const char* what;
    int switchTaps;  // 0: a fresh save, off; 1: on; 2: on and off again
};

TEST(Vibration, TheSwitchStartsAndStopsThePulses) {
    const VibrationCase cases[] = {{"never switched on", 0}, {"switched on", 1}, {"switched on and off", 2}};
    for (const VibrationCase& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingHaptics haptics;
        Haptics::Install(&haptics);
        PhonePlay run;
        std::string error;
        ASSERT_TRUE(run.script.Load(std::string(SF_ROUTES_DIR) + "/level1.json", &error)) << error;
        ASSERT_TRUE(run.Start(1, &error)) << error;
        int boosts = 0, lifts = 0;
        run.Find("player")->GetComponent<PlayerBounceManager>()->OnPlayerHitGroundWithBoost.Add(nullptr, [&] { ++boosts; });
        run.Find("player")->GetComponent<PlayerLiftManager>()->OnLiftUsed.Add(nullptr, [&] { ++lifts; });
        run.Tap("settingsMenu/settingsButton");
        for (int i = 0; i < c.switchTaps; ++i) run.Tap("settingsMenu/vibrationSwitch");
        EXPECT_EQ(run.Find("settingsMenu/vibrationState")->GetComponent<Text>()->GetText(), c.switchTaps == 1 ? "ON" : "OFF");
        run.Tap("settingsMenu/settingsClose");
        ASSERT_LT(run.frame, 20u) << "the route's first tap has passed";
        // Switching on gives one pulse to feel it; switching off gives none.
        ASSERT_EQ(haptics.pulses.size(), c.switchTaps >= 1 ? 1u : 0u);
        haptics.pulses.clear();

        while (run.won == 0 && run.frame < 60 * 60) run.StepSdl();
        ASSERT_EQ(run.won, 1) << "frame " << run.frame << ", lost " << run.lost;
        std::string ignored;
        const int bounces = static_cast<int>(dynamic_cast<JumpsCount*>(run.rt.content().GetAsset("jumpsCount", &ignored))->Value());
        ASSERT_GT(bounces, 0);
        Haptics::Install(nullptr);
        if (c.switchTaps != 1) {
            EXPECT_TRUE(haptics.pulses.empty());
            continue;
        }
        int bouncePulses = 0, boostPulses = 0, liftPulses = 0, winPulses = 0;
        for (const RecordingHaptics::Recorded& p : haptics.pulses) {
            if (p.strength == 0.35f && p.milliseconds == 25) ++bouncePulses;
            if (p.strength == 0.8f && p.milliseconds == 60) ++boostPulses;
            if (p.strength == 0.6f && p.milliseconds == 45) ++liftPulses;
            if (p.strength == 1.f && p.milliseconds == 250) ++winPulses;
        }
        EXPECT_EQ(bouncePulses + boostPulses + liftPulses + winPulses, static_cast<int>(haptics.pulses.size()));
        EXPECT_EQ(boostPulses, boosts);
        EXPECT_EQ(bouncePulses, bounces - boosts);  // a boosted bounce has the boost's pulse instead
        EXPECT_EQ(liftPulses, lifts);
        EXPECT_EQ(winPulses, 1);
        EXPECT_EQ(haptics.pulses.back().milliseconds, 250);
    }
}

TEST_F(SettingsTest, ResetProgressAsksFirstAndThenForgetsTheLevelButNotTheSettings) {
    store.Set(PrefKeys::LEVEL, 6);
    store.Set(PrefKeys::SOUND_STATE, 1);
    std::string error;
    ASSERT_TRUE(rt.LoadScene(7, &error)) << error;
    Step();
    EXPECT_EQ(Label("levelNumber"), "6");
    Tap("settingsMenu/settingsButton");
    Tap("settingsMenu/resetButton");
    EXPECT_TRUE(Shown("settingsMenu/confirmPanel"));
    EXPECT_EQ(SavedLevel(), 6);
    Tap("settingsMenu/confirmCancel");
    EXPECT_FALSE(Shown("settingsMenu/confirmPanel"));
    EXPECT_TRUE(Shown("settingsMenu/settingsPanel"));
    EXPECT_EQ(SavedLevel(), 6);

    Tap("settingsMenu/resetButton");
    Tap("settingsMenu/confirmReset");
    Steps(2);
    // As on a fresh install: no saved level, the start-up scene opens what a first run opens,
    // the teaching level as Level 1 (before the one numbering it read 2), with its first hint.
    EXPECT_FALSE(store.Get(PrefKeys::LEVEL).has_value());
    EXPECT_EQ(rt.ActiveBuildIndex(), 2);
    EXPECT_EQ(Label("levelNumber"), "1");
    EXPECT_TRUE(Shown("holdHint"));
    EXPECT_FALSE(Shown("settingsMenu/settingsPanel"));
    EXPECT_EQ(Stored(PrefKeys::SOUND_STATE), 1);
    EXPECT_FALSE(RoundStarted());
}

TEST_F(SettingsTest, EveryControlIsAThumbSizedTargetClearOfTheOthers) {
    Tap("settingsMenu/settingsButton");
    Find("settingsMenu/confirmPanel")->SetActive(true);
    // 48 dp is 144 pixels at the 1080 x 1920 reference.
    for (const char* id : {"settingsMenu/settingsClose", "settingsMenu/soundSwitch", "settingsMenu/vibrationSwitch",
                           "settingsMenu/resetButton", "settingsMenu/confirmCancel", "settingsMenu/confirmReset"}) {
        const ScreenRect r = Find(id)->GetComponent<RectTransform>()->Rect();
        EXPECT_GE(r.w, 144.f) << id;
        EXPECT_GE(r.h, 144.f) << id;
    }
    Find("settingsMenu/settingsPanel")->SetActive(false);
    const ScreenRect gear = Find("settingsMenu/settingsButton")->GetComponent<RectTransform>()->Rect();
    const ScreenRect levels = Find("levelSelect/levelsButton")->GetComponent<RectTransform>()->Rect();
    EXPECT_GE(gear.w, 144.f);
    EXPECT_GE(gear.h, 144.f);
    EXPECT_GE(gear.x, levels.x + levels.w);  // beside the Levels button, not over it
}

TEST_F(SettingsTest, OpeningTheSettingsNeverStartsTheRound) {
    Tap("settingsMenu/settingsButton");
    Tap("settingsMenu/settingsTitle");  // a tap on the card between its controls
    Tap("settingsMenu/soundLabel");
    EXPECT_FALSE(RoundStarted());
    Tap("settingsMenu/settingsClose");
    EXPECT_FALSE(Shown("settingsMenu/settingsPanel"));
    EXPECT_FALSE(RoundStarted());
    Tap("levelNumber");
    EXPECT_TRUE(RoundStarted());
    EXPECT_FALSE(Shown("settingsMenu/settingsButton"));
}

// The phone's back key, and Escape on a desktop.
class BackKeyTest : public SettingsTest, public ::testing::WithParamInterface<SDL_Keycode> {};

TEST_P(BackKeyTest, ClosesThePanelsFromTheTop) {
    const SDL_Keycode key = GetParam();
    Tap("settingsMenu/settingsButton");
    Tap("settingsMenu/resetButton");
    PushPress(key);
    Steps(2);
    EXPECT_FALSE(Shown("settingsMenu/confirmPanel"));
    EXPECT_TRUE(Shown("settingsMenu/settingsPanel"));
    PushPress(key);
    Steps(2);
    EXPECT_FALSE(Shown("settingsMenu/settingsPanel"));
    EXPECT_FALSE(RoundStarted());
    Tap("levelSelect/levelsButton");
    PushPress(key);
    Steps(2);
    EXPECT_FALSE(Shown("levelSelect/selectorPanel"));
    // Nothing open on the home panel: the key does nothing.
    PushPress(key);
    Steps(2);
    EXPECT_TRUE(Shown("homePanel"));
    EXPECT_FALSE(Shown("pausePanel"));
    EXPECT_FALSE(RoundStarted());
}

INSTANTIATE_TEST_SUITE_P(PhoneAndDesktop, BackKeyTest, ::testing::Values(SDLK_AC_BACK, SDLK_ESCAPE),
                         [](const auto& info) { return info.param == SDLK_ESCAPE ? "Escape" : "Back"; });

// P is the back key only in a round: on the home panel it closes nothing.
TEST_F(SettingsTest, POutsideARoundClosesNothing) {
    Tap("settingsMenu/settingsButton");
    PushPress(SDLK_p);
    Steps(2);
    EXPECT_TRUE(Shown("settingsMenu/settingsPanel"));
    EXPECT_FALSE(RoundStarted());
}

}  // namespace
}  // namespace sf::test
