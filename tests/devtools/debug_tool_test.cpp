// The debug overlay: its two lines and the time-scale keys.
#include <gtest/gtest.h>

#include <string>

#include "devtools/debug_tool.hpp"
#include "platform/core/log.hpp"
#include "platform/core/time.hpp"
#include "platform/scene/overlay.hpp"
#include "support/game_fixture.hpp"

namespace sf::test {
namespace {

// Steps a simulated game frame by frame with a DebugTool in it and checks what the tool does to
// the time scale, the overlay and the log. SetUp switches its debugger flag on and routes log
// lines into a vector; tests then queue key events, run frames and read the results back. Time,
// Overlay and the log sink are reached through static calls, so state set in one step carries into
// the next. A queued key stays down until its KeyUp is queued, so Hold needs a matching Release
// wherever a later step expects the key up.
class DebugToolTest : public ::testing::Test, public GameFixture {
protected:
    DebugTool* tool = nullptr;
    std::vector<std::string> logged;
    void SetUp() override {
        tool = Add<DebugTool>("debug");
        tool->debugger = true;
        Log::SetSink([this](LogLevel, std::string_view line) { logged.emplace_back(line); });
    }
    // The sink lambda captures this fixture, so it is removed before the fixture dies; a later log
    // line would otherwise write into a destroyed vector.
    void TearDown() override { Log::SetSink(nullptr); }
    void Hold(Key k) { rt.QueueInput({InputEvent::Type::KeyDown, k}); }
    void Release(Key k) { rt.QueueInput({InputEvent::Type::KeyUp, k}); }
    std::string LineText(std::size_t i) { return std::string(Overlay::LineAt(i).text); }
    Color LineColour(std::size_t i) { return Overlay::LineAt(i).colour; }
};

bool IsRed(Color c) { return c.r == 1 && c.g == 0 && c.b == 0; }
bool IsGreen(Color c) { return c.r == 0 && c.g == 1 && c.b == 0; }

TEST_F(DebugToolTest, TheModifierKeysSetTheBaseTimeScaleEveryFrame) {
    struct Case {
        const char* name;
        std::vector<Key> held;
        float scale;
        const char* line;
    };
    // The control case shows 0.1 because 0.05f is stored slightly above 0.05 and the line keeps
    // one decimal.
    const Case cases[] = {
        {"nothing", {}, 1, "TimeScale : 1.0"},
        {"shift", {Key::LeftShift}, 3, "TimeScale : 3.0"},
        {"shift wins over control", {Key::LeftShift, Key::LeftControl}, 3, "TimeScale : 3.0"},
        {"control", {Key::LeftControl}, 0.05f, "TimeScale : 0.1"},
        {"right-hand shift does not count", {Key::RightShift}, 1, "TimeScale : 1.0"},
    };
    for (const Case& c : cases) {
        for (Key k : c.held) Hold(k);
        Time::SetTimeScale(0.5f);  // whoever set it before, the tool sets it again
        Frames(1);
        EXPECT_FLOAT_EQ(Time::TimeScale(), c.scale) << c.name;
        ASSERT_EQ(Overlay::LineCount(), 2u) << c.name;
        EXPECT_EQ(LineText(1), c.line) << c.name;
        EXPECT_EQ(IsGreen(LineColour(1)), c.scale == 1) << c.name;
        EXPECT_EQ(IsRed(LineColour(1)), c.scale != 1) << c.name;
        // Without the releases and the extra frame, shift held in one case would still decide the
        // scale in the next.
        for (Key k : c.held) Release(k);
        Frames(1);
    }
}

TEST_F(DebugToolTest, ArrowsNudgeTheScaleForTheRestOfTheFrameAndLogIt) {
    Frames(1);
    Hold(Key::UpArrow);
    Frames(1);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1.1f);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("TimeScale updated to [1.1]"), std::string::npos) << logged[0];
    // With the arrow up, the next frame sets the base of 1 again, so nudges do not add up across
    // frames.
    Release(Key::UpArrow);
    Frames(1);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1);

    // Each arrow logs its own change, which takes the count from 1 to 3 although the scale ends
    // where it began.
    Hold(Key::UpArrow);
    Hold(Key::DownArrow);
    Frames(1);  // up first, then down from the raised value
    EXPECT_NEAR(Time::TimeScale(), 1, 1e-5);
    EXPECT_EQ(logged.size(), 3u);
    Release(Key::UpArrow);
    Release(Key::DownArrow);

    Hold(Key::LeftControl);
    Frames(1);
    // The refused step must leave the log at 3 lines as well as the scale at 0.05.
    Hold(Key::DownArrow);
    Frames(1);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 0.05f);  // 0.05 - 0.1 is not above 0
    EXPECT_EQ(logged.size(), 3u);
}

TEST_F(DebugToolTest, TheFpsReadingStartsHighAndSettlesOnSixtyOne) {
    std::vector<float> readings;
    for (int i = 0; i < 60; ++i) {
        const float before = tool->fps();
        Frames(1);
        // Collects changes only, so the list holds successive different readings rather than one
        // entry per frame.
        if (tool->fps() != before) readings.push_back(tool->fps());
    }
    // An assertion that stops the test, because begin() + 6 below would run past the end of a
    // shorter list.
    ASSERT_GE(readings.size(), 6u);
    const std::vector<float> first{120, 80, 69, 64, 62, 61};
    EXPECT_EQ(std::vector<float>(readings.begin(), readings.begin() + 6), first);
    EXPECT_EQ(LineText(0), "FPS : 61");
}

TEST_F(DebugToolTest, SwitchedOffTheToolLeavesTheClockAloneAndDrawsNothing) {
    tool->showTimescale = false;
    Time::SetTimeScale(0);
    Frames(30);
    EXPECT_EQ(Time::TimeScale(), 0);
    ASSERT_EQ(Overlay::LineCount(), 1u);
    tool->showFps = false;
    Frames(1);
    EXPECT_EQ(Overlay::LineCount(), 0u);
}

// Before the first tap the game clock is held, and the keys scale it: the reading follows the
// frames drawn all the same.
TEST_F(DebugToolTest, TheFpsIsReadInRealTimeWhateverTheGameClockDoes) {
    struct Case {
        const char* name;
        bool held;
        float scale;
    } cases[] = {{"held", true, 1}, {"stopped", false, 0}, {"fast", false, 3}};
    for (const Case& c : cases) {
        tool->showTimescale = false;  // the scale stays as the case sets it
        Time::SetHeld(c.held);
        Time::SetTimeScale(c.scale);
        // A reading taken from scaled time would show about 13 instead of 40 at scale 3, and would
        // divide by zero at scale 0.
        for (int i = 0; i < 30; ++i) Frames(1, 1.f / 40);
        EXPECT_NEAR(tool->fps(), 40, 1) << c.name;
        for (int i = 0; i < 30; ++i) Frames(1, 1.f / 60);
        EXPECT_NEAR(tool->fps(), 60, 1) << c.name;
        EXPECT_NE(LineText(0), "FPS : inf") << c.name;
    }
}

TEST_F(DebugToolTest, ASlowReadingIsRed) {
    for (int i = 0; i < 20; ++i) Frames(1, 1.f / 20);
    // Makes sure the reading really is below 30 before its colour is judged.
    ASSERT_LT(tool->fps(), 30);
    EXPECT_TRUE(IsRed(LineColour(0)));
    for (int i = 0; i < 40; ++i) Frames(1, 1.f / 60);
    EXPECT_FALSE(IsRed(LineColour(0)));
}

}  // namespace
}  // namespace sf::test
