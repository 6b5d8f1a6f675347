// The home panel's sound control, played on the shipped level scene with the sound going to a
// wave file: a fresh save is silent and says so, one tap turns the sound on (stored as the
// settings panel's switch stores it) and the game is heard at once, a second tap turns it off.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "flow/pref_keys.hpp"
#include "phone_play.hpp"
#include "platform/audio/audio_test_util.hpp"
#include "platform/scene/ui.hpp"

namespace sf::test {
namespace {

std::string TextOf(PhonePlay& run, const char* id) {
    GameObject* o = run.Find(id);
    Text* t = o ? o->GetComponent<Text>() : nullptr;
    return t ? t->GetText() : "(no label " + std::string(id) + ")";
}

// Plays frames for a while of wall time: the wave writer mixes in real time.
void Listen(PhonePlay& run, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    WaitFor([&] {
        run.StepSdl();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return std::chrono::steady_clock::now() >= end;
    });
}

TEST(HomeSound, OneTapOnTheHomePanelTurnsTheSoundOnAndTheGameIsHeard) {
    struct Case {
        const char* what;
        int taps;
        bool heard;
    };
    TempDir dir;
    for (const Case& c : {Case{"untouched", 0, false}, Case{"one tap", 1, true}}) {
        SCOPED_TRACE(c.what);
        const auto wave = dir / (std::string(c.what) + ".wav");
        AudioSystem::SetDeviceOptions(AudioDeviceOptions::WaveFile(wave));
        {
            PhonePlay run;
            std::string error;
            ASSERT_TRUE(run.OpenWindow(&error)) << error;
            ASSERT_TRUE(run.Start(1, &error)) << error;  // a fresh save: nothing stored for sound
            ASSERT_TRUE(run.Shown("settingsMenu/homeSound")) << "the control is on the home panel";
            EXPECT_EQ(TextOf(run, "settingsMenu/homeSoundState"), "OFF");
            EXPECT_EQ(run.MasterVolume(), -80.f);
            for (int i = 0; i < c.taps; ++i) run.Tap("settingsMenu/homeSound");
            EXPECT_EQ(run.MasterVolume(), c.heard ? 0.f : -80.f);
            EXPECT_EQ(TextOf(run, "settingsMenu/homeSoundState"), c.heard ? "ON" : "OFF");
            // Stored under the key and value the settings switch uses, and shown there the same.
            EXPECT_EQ(run.store.Get(PrefKeys::SOUND_STATE, -1), c.taps ? 1 : -1);
            EXPECT_FALSE(run.store.Get(PrefKeys::VIBRATION_STATE).has_value());
            // The tap changed the sound only: the round still waits for its own tap.
            EXPECT_TRUE(run.rt.clock().held);
            EXPECT_TRUE(run.Shown("homePanel"));
            Listen(run, 0.6);  // the wind is blowing all along, muted or not
            run.Tap("settingsMenu/settingsButton");
            EXPECT_EQ(TextOf(run, "settingsMenu/soundState"), c.heard ? "ON" : "OFF");
        }  // the runtime closes the device, which finishes the file
        auto samples = ReadSamples(wave);
        ASSERT_TRUE(samples.has_value());
        ASSERT_GT(samples->Frames(), 44100 / 10);
        if (c.heard) {
            EXPECT_GT(samples->Peak(), 0.01f);
        } else {
            EXPECT_EQ(samples->Peak(), 0.0f);
        }
    }
    AudioSystem::SetDeviceOptions(AudioDeviceOptions::Null());
}

bool Apart(const ScreenRect& a, const ScreenRect& b) {
    return a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
}

// A thumb-sized target (48 dp: 144 pixels at the 1080 x 1920 reference) clear of the home
// panel's other controls and its number, gone with them at the first tap.
TEST(HomeSound, TheControlIsAThumbSizedTargetClearOfTheOthersUntilPlayBegins) {
    PhonePlay run;
    std::string error;
    ASSERT_TRUE(run.OpenWindow(&error)) << error;
    ASSERT_TRUE(run.Start(1, &error)) << error;
    const ScreenRect sound = run.Find("settingsMenu/homeSound")->GetComponent<RectTransform>()->Rect();
    EXPECT_GE(sound.w, 144.f);
    EXPECT_GE(sound.h, 144.f);
    for (const char* id : {"settingsMenu/settingsButton", "levelSelect/levelsButton", "levelNumber", "levelWord"})
        EXPECT_TRUE(Apart(sound, run.Find(id)->GetComponent<RectTransform>()->Rect())) << id;
    run.Tap("levelNumber");
    EXPECT_FALSE(run.rt.clock().held);
    EXPECT_FALSE(run.Shown("settingsMenu/homeSound"));
}

TEST(HomeSound, ASecondTapTurnsItOffAgainAndTheNextLaunchKeepsTheChoice) {
    PhonePlay run;
    std::string error;
    ASSERT_TRUE(run.OpenWindow(&error)) << error;
    ASSERT_TRUE(run.Start(1, &error)) << error;
    run.Tap("settingsMenu/homeSound");
    ASSERT_EQ(run.MasterVolume(), 0.f);
    run.Tap("settingsMenu/homeSound");
    EXPECT_EQ(run.MasterVolume(), -80.f);
    EXPECT_EQ(TextOf(run, "settingsMenu/homeSoundState"), "OFF");
    EXPECT_EQ(run.store.Get(PrefKeys::SOUND_STATE, -1), 0);
    // Switched on in the settings panel, the home control shows it when the level opens again.
    run.Tap("settingsMenu/settingsButton");
    run.Tap("settingsMenu/soundSwitch");
    run.Tap("settingsMenu/settingsClose");
    EXPECT_EQ(TextOf(run, "settingsMenu/homeSoundState"), "ON");
    ASSERT_TRUE(run.rt.LoadScene(1, &error)) << error;
    run.Step();
    run.Step();
    EXPECT_EQ(run.MasterVolume(), 0.f);
    EXPECT_EQ(TextOf(run, "settingsMenu/homeSoundState"), "ON");
}

}  // namespace
}  // namespace sf::test
