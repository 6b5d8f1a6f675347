// The executable's frames as PNG screenshots, headless and in a window (SDL's off-screen video
// driver stands in for a display), checked by the colours of known regions.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/game_process.hpp"
#include "support/picture.hpp"
#include "support/scratch_folder.hpp"

namespace {

namespace fs = std::filesystem;

// A scene with a camera showing 10 world units of height, a green box at (0, -2) 4 x 1 units,
// a blue circle at (2, 2) and a yellow bar across the top right of the UI.
const fs::path kContent =
    fs::path(SF_TEST_DATA_DIR).parent_path().parent_path() / "platform/scene/data/content";

using sf::test::GameRun;
using sf::test::RunGame;

using sf::test::Picture;

class ScreenshotTest : public ::testing::Test {
  protected:
    fs::path dir;
    void SetUp() override {
        dir = sf::test::TestFolder("shots");
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Common() {
        return "--content " + kContent.string() + " --save-dir " + (dir / "save").string();
    }
    void ExpectTheScene(const fs::path& png) {
        Picture image(png);
        ASSERT_NE(image.s, nullptr) << png;
        EXPECT_NEAR(static_cast<float>(image.s->w) / image.s->h, 1080.f / 1920.f, 0.01f);
        using C = std::array<int, 3>;
        EXPECT_EQ(image.At(0.5f, 0.3f), (C{0, 255, 0}));  // the box, 2 units below the centre
        EXPECT_EQ(image.At(0.5f + 0.2f * 1.5f, 0.7f), (C{0, 0, 255}));  // the circle
        EXPECT_EQ(image.At(0.9f, 0.96f), (C{255, 255, 0}));             // the right half of the bar
        EXPECT_EQ(image.At(0.1f, 0.96f), (C{0, 0, 0}));                 // its empty left half
        EXPECT_EQ(image.At(0.2f, 0.1f), (C{0, 0, 0}));
    }
};

TEST_F(ScreenshotTest, AHeadlessRunWritesEveryRequestedFrame) {
    GameRun r = RunGame("--headless --frames 12 " + Common() + " --screenshot 3:" + (dir / "a.png").string() +
                        " --screenshot 10:" + (dir / "sub/b.png").string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ExpectTheScene(dir / "a.png");
    ExpectTheScene(dir / "sub/b.png");
}

TEST_F(ScreenshotTest, AWindowedRunWritesItsFrameToo) {
    GameRun r = RunGame("--frames 12 " + Common() + " --screenshot 5:" + (dir / "w.png").string(),
                        std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ") + sf::test::kNoDriverLeakChecks);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ExpectTheScene(dir / "w.png");
}

TEST_F(ScreenshotTest, AScriptedTapOnAButtonRunsItsBindingAndTheNextFrameShowsIt) {
    // The magenta button at the bottom centre switches the yellow bar off when clicked.
    std::ofstream(dir / "tap.json") << R"({"events": [
        {"frame": 5, "pointer": 1, "x": 0.5, "y": 0.104, "down": true},
        {"frame": 6, "pointer": 1, "x": 0.5, "y": 0.104, "down": false}]})";
    GameRun r = RunGame("--headless --frames 10 " + Common() + " --input " + (dir / "tap.json").string() +
                        " --screenshot 4:" + (dir / "before.png").string() + " --screenshot 8:" +
                        (dir / "after.png").string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    using C = std::array<int, 3>;
    Picture before(dir / "before.png"), after(dir / "after.png");
    ASSERT_NE(before.s, nullptr);
    ASSERT_NE(after.s, nullptr);
    EXPECT_EQ(before.At(0.5f, 0.104f), (C{255, 0, 255}));
    EXPECT_EQ(before.At(0.9f, 0.96f), (C{255, 255, 0}));
    EXPECT_EQ(after.At(0.9f, 0.96f), (C{0, 0, 0}));
    EXPECT_EQ(after.At(0.5f, 0.104f), (C{255, 0, 255}));
}

TEST_F(ScreenshotTest, AScreenshotThatCannotBeWrittenFailsTheRunNamingTheFile) {
    std::ofstream(dir / "file") << "not a folder";
    const fs::path bad = dir / "file" / "shot.png";
    const std::string cases[] = {
        "--screenshot 2:" + bad.string(),                  // the folder cannot be made
        "--screenshot 99:" + (dir / "late.png").string(),  // the run ends before that frame
    };
    for (const std::string& shot : cases) {
        GameRun r = RunGame("--headless --frames 5 " + Common() + " " + shot);
        EXPECT_NE(r.exitCode, 0) << shot << "\n" << r.output;
        EXPECT_NE(r.output.find("screenshot"), std::string::npos) << r.output;
    }
}

}  // namespace
