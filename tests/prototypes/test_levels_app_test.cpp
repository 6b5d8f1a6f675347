// The test levels as a developer opens them: the executable with --scene, headless, for a
// scripted input. The run summary shows the body bouncing and turning; screenshots show the
// joystick level's marker following the stick.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "support/game_process.hpp"
#include "support/picture.hpp"
#include "support/scratch_folder.hpp"

namespace {

namespace fs = std::filesystem;

using sf::test::GameRun;

GameRun RunApp(const std::string& args) { return sf::test::RunGame(args, sf::test::kNoDriverLeakChecks); }

// A number field of the run summary, NaN when it is missing.
double Field(const std::string& output, const std::string& name) {
    std::smatch m;
    if (!std::regex_search(output, m, std::regex("\"" + name + "\": (-?[0-9.eE+-]+)"))) return NAN;
    return std::stod(m[1]);
}

class TestLevelsAppTest : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        dir = sf::test::TestFolder("testlevels");
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Common() {
        return "--headless --content " SF_CONTENT_DIR " --save-dir " + (dir / "save").string();
    }
    fs::path Script(const std::string& name, const std::string& json) {
        fs::path p = dir / name;
        std::ofstream(p) << json;
        return p;
    }
};

TEST_F(TestLevelsAppTest, TheSceneFlagOpensABuildSceneByIndexFileOrStem) {
    struct Case {
        const char* scene;
        int index;  // open after three frames
        int loads;
    } cases[] = {{"12", 12, 1},
                 {"leg_bounce_test", 13, 1},
                 {"scenes/joystick_test.json", 14, 1},
                 {"scenes/mechanic_test", 12, 1},
                 {"level", 1, 1},  // a file the build lists several times: its first index
                 {"0", 2, 2}};     // the start-up scene, which opens the saved level's
    for (const Case& c : cases) {
        GameRun r = RunApp(Common() + " --frames 3 --scene " + c.scene + " --summary -");
        EXPECT_EQ(r.exitCode, 0) << c.scene << ": " << r.output;
        EXPECT_EQ(Field(r.output, "scene"), c.index) << c.scene << ": " << r.output;
        EXPECT_EQ(Field(r.output, "sceneLoads"), c.loads) << c.scene;
    }
}

TEST_F(TestLevelsAppTest, AnUnknownSceneOrAnIndexOutsideTheBuildIsRefusedWithOneLine) {
    struct Case {
        const char* scene;
        const char* says;
    } cases[] = {
        {"15", "no scene at build index 15 (the build has indices 0 to 14)"},
        {"-1", "no scene at build index -1"},
        {"joystick", "no scene named 'joystick' in the build"},
        {"scenes/nothing.json", "no scene named 'scenes/nothing.json'"},
    };
    for (const Case& c : cases) {
        GameRun r = RunApp(Common() + " --frames 3 --scene " + c.scene);
        EXPECT_NE(r.exitCode, 0) << c.scene;
        EXPECT_NE(r.output.find(std::string("--scene: ") + c.says), std::string::npos) << c.scene << ": " << r.output;
        EXPECT_EQ(r.output.find("ran "), std::string::npos) << c.scene << ": nothing was played";
    }
}

TEST_F(TestLevelsAppTest, HelpListsTheSceneFlag) {
    GameRun r = RunApp("--help");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.output.find("--scene"), std::string::npos) << r.output;
}

TEST_F(TestLevelsAppTest, TheMechanicLevelBouncesTheBodyAndDTurnsIt) {
    // Six seconds; D held for a third of a second in the middle.
    const fs::path input = Script("keys.json", R"({"events": [
        {"frame": 150, "key": "D", "down": true}, {"frame": 170, "key": "D", "down": false}]})");
    GameRun r = RunApp(Common() + " --scene mechanic_test --frames 360 --input " + input.string() + " --summary -");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_GE(Field(r.output, "rises"), 3) << r.output;
    EXPECT_NEAR(Field(r.output, "turned"), 72, 1) << "20 frames of 180 x 0.02 degrees: " << r.output;
    EXPECT_GT(Field(r.output, "distance"), 2) << r.output;
}

TEST_F(TestLevelsAppTest, TheLegBounceLevelBouncesTheBodyOffTheFloorAndATurnsIt) {
    const fs::path input = Script("keys.json", R"({"events": [
        {"frame": 150, "key": "A", "down": true}, {"frame": 170, "key": "A", "down": false}]})");
    GameRun r = RunApp(Common() + " --scene 13 --frames 360 --input " + input.string() + " --summary -");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_GE(Field(r.output, "rises"), 3) << r.output;
    EXPECT_NEAR(Field(r.output, "turned"), 72, 1) << r.output;
    EXPECT_NE(r.output.find("foot hits ground"), std::string::npos) << r.output;
}

// The marker's centre on a screenshot: the mean position, in fractions of the screen from the
// bottom-left, of the pixels of its colour in the upper half.
struct Spot {
    bool found = false;
    float x = 0, y = 0;
};
Spot MarkerOn(const fs::path& png) {
    Spot spot;
    const sf::test::Picture picture(png);
    const SDL_Surface* s = picture.s;
    if (!s) return spot;
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < s->h / 2; ++y)
        for (int x = 0; x < s->w; ++x) {
            const Uint8* p = picture.Row(y) + x * 4;
            if (p[0] == 0xef && p[1] == 0x47 && p[2] == 0x6f) {  // #ef476f
                sx += x;
                sy += y;
                ++n;
            }
        }
    if (n > 20) spot = {true, static_cast<float>(sx / n / s->w), 1 - static_cast<float>(sy / n / s->h)};
    return spot;
}

TEST_F(TestLevelsAppTest, TheJoystickLevelsMarkerFollowsTheStick) {
    // Press the stick's centre (half the width, a quarter of the height), drag it right, then up,
    // then let go; a screenshot in each position.
    const fs::path input = Script("stick.json", R"({"events": [
        {"frame": 10, "pointer": 1, "x": 0.5, "y": 0.25, "down": true},
        {"frame": 20, "pointer": 1, "x": 0.7, "y": 0.25, "down": true, "move": true},
        {"frame": 40, "pointer": 1, "x": 0.5, "y": 0.4, "down": true, "move": true},
        {"frame": 60, "pointer": 1, "x": 0.5, "y": 0.4, "down": false}]})");
    const char* shots[] = {"rest", "right", "up", "released"};
    std::string args = Common() + " --scene joystick_test --frames 80 --input " + input.string();
    for (int i = 0; i < 4; ++i) args += " --screenshot " + std::to_string(15 + 20 * i) + ":" + (dir / shots[i]).string() + ".png";
    GameRun r = RunApp(args);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Spot spots[4];
    for (int i = 0; i < 4; ++i) {
        spots[i] = MarkerOn(dir / (std::string(shots[i]) + ".png"));
        ASSERT_TRUE(spots[i].found) << shots[i];
    }
    // A full deflection moves the marker 3 world units: 3 / 11.25 of the width, 3 / 20 of the height.
    EXPECT_NEAR(spots[1].x - spots[0].x, 3 / 11.25f, 0.01f) << "right";
    EXPECT_NEAR(spots[1].y - spots[0].y, 0, 0.01f) << "right";
    EXPECT_NEAR(spots[2].x - spots[0].x, 0, 0.01f) << "up";
    EXPECT_NEAR(spots[2].y - spots[0].y, 3 / 20.f, 0.01f) << "up";
    EXPECT_NEAR(spots[3].x - spots[0].x, 0, 0.005f) << "released";
    EXPECT_NEAR(spots[3].y - spots[0].y, 0, 0.005f) << "released";
}

}  // namespace
