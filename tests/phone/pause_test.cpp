// A round interrupted as on a phone: the app sent to the background mid-round pauses the game
// clock and the sound and stores progress; back in front it stays paused behind the pause panel
// until a tap; the back key pauses and resumes. With no haptic device and no sound output the
// game plays, pauses and wins without one error.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <string>
#include <vector>

#include "flow/pref_keys.hpp"
#include "platform/render/haptics.hpp"
#include "platform/core/log.hpp"
#include "phone_play.hpp"

namespace sf::test {
namespace {

class PauseTest : public ::testing::Test, public PhonePlay {
protected:
    SlowStore saved;
    void SetUp() override {
        saved.Set(PrefKeys::LEVEL, 0);
        saved.Set(PrefKeys::SOUND_STATE, 1);
        saved.Flush();
        rt.SetStore(&saved);
        std::string error;
        ASSERT_TRUE(OpenWindow(&error)) << error;
        ASSERT_TRUE(Start(0, &error)) << error;
        Tap("levelNumber");
        Steps(90);
        ASSERT_FALSE(rt.clock().held) << "the round did not start";
    }
    Vector3 Body() { return Player().transform().position(); }
    AudioDevice& Device() { return Audio()->Device(); }
};

TEST_F(PauseTest, TheBackgroundPausesTheRoundWhichWaitsForATapWhenBack) {
    ASSERT_GT(Device().VoicesPlaying(), 0) << "the wind should be blowing";
    saved.Set(PrefKeys::LEVEL, 3);  // a change that has not reached the file yet
    const double t0 = rt.clock().time;
    PushSdl(SDL_APP_WILLENTERBACKGROUND);
    PushSdl(SDL_APP_DIDENTERBACKGROUND);
    StepSdl();
    const Vector3 p0 = Body();
    EXPECT_TRUE(rt.InBackground());
    EXPECT_TRUE(Device().Paused());
    EXPECT_EQ(Device().VoicesPlaying(), 0);
    EXPECT_EQ(saved.onDisk.at(PrefKeys::LEVEL), 3);
    EXPECT_EQ(saved.UnsavedChanges(), 0u);
    EXPECT_TRUE(Shown("pausePanel"));
    Steps(60);
    EXPECT_EQ(rt.clock().time, t0);
    EXPECT_EQ(Body(), p0);

    // Back in front: the sound plays on, the round stays paused, whatever time passes.
    PushSdl(SDL_APP_WILLENTERFOREGROUND);
    PushSdl(SDL_APP_DIDENTERFOREGROUND);
    StepSdl();
    Steps(60);
    EXPECT_FALSE(rt.InBackground());
    EXPECT_FALSE(Device().Paused());
    EXPECT_GT(Device().VoicesPlaying(), 0);
    EXPECT_TRUE(Shown("pausePanel"));
    EXPECT_EQ(rt.clock().time, t0);
    EXPECT_EQ(Body(), p0);

    // A tap anywhere on the panel resumes it.
    Tap("pausePanel/pauseTitle");
    EXPECT_FALSE(Shown("pausePanel"));
    Steps(30);
    EXPECT_GT(rt.clock().time, t0);
    EXPECT_NE(Body(), p0);
}

// The phone's back key; on a desktop Escape, and P in a round.
class PauseKeyTest : public PauseTest, public ::testing::WithParamInterface<SDL_Keycode> {};

TEST_P(PauseKeyTest, PausesTheRoundAndResumesIt) {
    PushPress(GetParam());
    StepSdl();
    const double t0 = rt.clock().time;
    EXPECT_TRUE(Shown("pausePanel"));
    Steps(30);
    EXPECT_EQ(rt.clock().time, t0);
    PushPress(GetParam());
    Steps(30);
    EXPECT_FALSE(Shown("pausePanel"));
    EXPECT_GT(rt.clock().time, t0);
}

INSTANTIATE_TEST_SUITE_P(PhoneAndDesktop, PauseKeyTest, ::testing::Values(SDLK_AC_BACK, SDLK_ESCAPE, SDLK_p),
                         [](const auto& info) {
                             return info.param == SDLK_AC_BACK ? "Back" : info.param == SDLK_ESCAPE ? "Escape" : "P";
                         });

// A desktop window that loses the focus, or is minimised, mid-round: the round pauses as on a
// phone sent to the background, stands still while away and after the return until a tap, and
// a turn key held when the focus went is let go.
struct Away {
    const char* name;
    std::vector<SDL_WindowEventID> leave, back;
};

class AwayTest : public PauseTest, public ::testing::WithParamInterface<Away> {};

TEST_P(AwayTest, PausesTheRoundWhichWaitsForATapAndLetsGoOfTheKeys) {
    const float before = Player().transform().rotation().PlanarAngle();
    PushKey(SDLK_d, true);  // turning right, and still held when the focus goes
    Steps(10);
    ASSERT_TRUE(rt.input().Held(Key::D));
    ASSERT_GT(std::fabs(std::remainder(Player().transform().rotation().PlanarAngle() - before, 360.f)), 10)
        << "the key did not turn the body";

    for (SDL_WindowEventID e : GetParam().leave) PushWindowEvent(e);
    StepSdl();
    const double t0 = rt.clock().time;
    const Vector3 p0 = Body();
    const float angle = Player().transform().rotation().PlanarAngle();
    EXPECT_TRUE(rt.InBackground());
    EXPECT_TRUE(Shown("pausePanel"));
    EXPECT_FALSE(rt.input().Held(Key::D));
    Steps(60);
    EXPECT_EQ(rt.clock().time, t0);
    EXPECT_EQ(Body(), p0);

    for (SDL_WindowEventID e : GetParam().back) PushWindowEvent(e);
    Steps(60);
    EXPECT_FALSE(rt.InBackground());
    EXPECT_TRUE(Shown("pausePanel"));
    EXPECT_EQ(rt.clock().time, t0);
    EXPECT_EQ(Body(), p0);

    Tap("pausePanel/pauseTitle");
    EXPECT_FALSE(Shown("pausePanel"));
    Steps(30);
    EXPECT_GT(rt.clock().time, t0);
    EXPECT_NE(Body(), p0);
    EXPECT_FALSE(rt.input().Held(Key::D));
    EXPECT_NEAR(std::remainder(Player().transform().rotation().PlanarAngle() - angle, 360.f), 0, 1)
        << "the released key still turns the body";
}

INSTANTIATE_TEST_SUITE_P(
    Desktop, AwayTest,
    ::testing::Values(Away{"FocusLost", {SDL_WINDOWEVENT_FOCUS_LOST}, {SDL_WINDOWEVENT_FOCUS_GAINED}},
                      Away{"Minimised",
                           {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_FOCUS_LOST},
                           {SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_FOCUS_GAINED}},
                      Away{"MinimisedKeepingTheFocus", {SDL_WINDOWEVENT_MINIMIZED}, {SDL_WINDOWEVENT_RESTORED}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PauseTest, TheBackgroundBeforeTheFirstTapOrAfterTheRoundPausesNothing) {
    std::string error;
    ASSERT_TRUE(rt.LoadScene(1, &error)) << error;
    Step();
    ASSERT_TRUE(rt.clock().held);  // the home panel waits for its tap
    PushSdl(SDL_APP_WILLENTERBACKGROUND);
    StepSdl();
    PushSdl(SDL_APP_DIDENTERFOREGROUND);
    Steps(2);
    EXPECT_FALSE(Shown("pausePanel"));
    EXPECT_TRUE(Shown("homePanel"));
    Tap("levelNumber");
    EXPECT_FALSE(rt.clock().held);  // one tap starts it, as always
}

// With SF_AUDIO=off there is no sound output; this machine has no haptic device.
TEST(NoDevices, TheGamePlaysPausesAndWinsWithoutAnError) {
    std::vector<std::string> errors;
    Log::SetTerminalEnabled(false);
    Log::SetSink([&](LogLevel l, std::string_view t) {
        if (l == LogLevel::Error) errors.emplace_back(t);
    });
    ::setenv("SF_AUDIO", "off", 1);
    {
        SdlHaptics haptics;
        Haptics::Install(&haptics);
        PhonePlay run;
        std::string error;
        ASSERT_TRUE(run.OpenWindow(&error)) << error;
        ASSERT_TRUE(run.script.Load(std::string(SF_ROUTES_DIR) + "/level1.json", &error)) << error;
        ASSERT_TRUE(run.Start(1, &error)) << error;
        run.Tap("settingsMenu/settingsButton");
        run.Tap("settingsMenu/soundSwitch");
        run.Tap("settingsMenu/vibrationSwitch");
        run.Tap("settingsMenu/settingsClose");
        ASSERT_LT(run.frame, 20u);
        while (run.won == 0 && run.frame < 60 * 60) run.StepSdl();
        EXPECT_EQ(run.won, 1);
        run.PushSdl(SDL_APP_WILLENTERBACKGROUND);
        run.PushSdl(SDL_APP_LOWMEMORY);
        run.StepSdl();
        run.PushSdl(SDL_APP_DIDENTERFOREGROUND);
        run.Steps(2);
        EXPECT_TRUE(run.Audio()->Device().IsSilent());
        if (haptics.HasDevice()) std::printf("note: this machine has a haptic device\n");
        Haptics::Install(nullptr);
    }
    ::unsetenv("SF_AUDIO");
    Log::SetSink({});
    Log::SetTerminalEnabled(true);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

}  // namespace
}  // namespace sf::test
