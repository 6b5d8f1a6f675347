// The springfoot executable as a user or a script runs it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/game_process.hpp"

namespace {

namespace fs = std::filesystem;

using sf::test::GameRun;
using sf::test::RunGame;

class AppTest : public ::testing::Test {
protected:
    fs::path save;
    void SetUp() override {
        save = fs::temp_directory_path() /
               ("springfoot-app-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(save);
    }
    void TearDown() override { fs::remove_all(save); }
    std::string Common() { return "--headless --content " SF_CONTENT_DIR " --save-dir " + save.string(); }
};

TEST_F(AppTest, HeadlessRunOverTheShippedContentPrintsItsSummary) {
    GameRun r = RunGame(Common() + " --frames 120 --summary -");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("\"frames\": 120"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("\"savedLevel\": 1"), std::string::npos) << r.output;
    EXPECT_TRUE(fs::exists(save / "springfoot.log"));
}

TEST_F(AppTest, BadFlagsAndFoldersAreRefusedWithAClearError) {
    struct Case {
        const char* args;
        const char* says;
    } cases[] = {
        {"--headless --bogus", "--bogus"},
        {"--headless --content /nonexistent/content", "/nonexistent/content"},
        {"--headless --frames -3", "--frames"},
        {"--headless --screenshot nonsense", "FRAME:PATH"},
    };
    for (auto& c : cases) {
        GameRun r = RunGame(c.args);
        EXPECT_NE(r.exitCode, 0) << c.args;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << " printed: " << r.output;
    }
}

TEST_F(AppTest, AContentFolderWithoutAProjectIsRefused) {
    fs::create_directories(save / "empty");
    GameRun r = RunGame("--headless --content " + (save / "empty").string() + " --save-dir " + save.string());
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.output.find("project.json"), std::string::npos) << r.output;
}

TEST_F(AppTest, TheSavedLevelFlagAndItsValueSurviveARestart) {
    GameRun first = RunGame(Common() + " --frames 5 --level 4 --summary -");
    EXPECT_EQ(first.exitCode, 0) << first.output;
    GameRun second = RunGame(Common() + " --frames 5 --summary -");
    EXPECT_NE(second.output.find("\"savedLevel\": 4"), std::string::npos) << second.output;
}

TEST_F(AppTest, ACorruptSaveFileIsSetAsideAndTheGameStartsWithDefaults) {
    fs::create_directories(save);
    std::ofstream(save / "progress.db") << "this is not a database, it is a note about level 9";
    GameRun r = RunGame(Common() + " --frames 5 --summary -");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("\"savedLevel\": 1"), std::string::npos) << r.output;
    bool setAside = false;
    for (auto& e : fs::directory_iterator(save))
        if (e.path().filename().string().rfind("progress.db.bad-", 0) == 0) setAside = true;
    EXPECT_TRUE(setAside);
}

TEST_F(AppTest, ABadInputScriptIsRefusedNamingTheEvent) {
    fs::create_directories(save);
    std::ofstream(save / "input.json") << R"({"events": [{"frame": 1, "key": "Q7", "down": true}]})";
    GameRun r = RunGame(Common() + " --input " + (save / "input.json").string());
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.output.find("event 0"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Q7"), std::string::npos) << r.output;
}

// A round replayed from a recorded route, traced: a line for every frame that shows the body, the
// frames counted on without a gap to the last one run, and the path the lines draw is the path
// the run summary measured (its length and how far the body turned).
TEST_F(AppTest, TheTraceHoldsTheBodysPoseForEveryFrame) {
    const fs::path trace = save / "trace.txt";
    fs::create_directories(save);
    GameRun r = RunGame(Common() + " --level 1 --input " SF_ROUTES_DIR "/level1.json --trace " + trace.string() +
                        " --summary -");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto json = r.output.substr(r.output.find('{'));
    auto number = [&](const char* key) {
        const auto at = json.find(std::string("\"") + key + "\": ");
        return at == std::string::npos ? -1.0 : std::stod(json.substr(at + std::strlen(key) + 4));
    };
    ASSERT_EQ(number("roundsWon"), 1) << r.output;
    std::ifstream in(trace);
    long long frame = 0, previous = -1;
    double x = 0, y = 0, angle = 0, lastX = 0, lastY = 0, lastAngle = 0, distance = 0, turned = 0;
    int lines = 0;
    while (in >> frame >> x >> y >> angle) {
        if (previous >= 0) {
            EXPECT_EQ(frame, previous + 1) << "a frame is missing after " << previous;
            distance += std::hypot(x - lastX, y - lastY);
            turned += std::fabs(std::remainder(angle - lastAngle, 360.0));
        }
        EXPECT_GT(angle, -180.01);
        EXPECT_LE(angle, 180.01);
        previous = frame;
        lastX = x, lastY = y, lastAngle = angle;
        ++lines;
    }
    EXPECT_TRUE(in.eof()) << "a line that is not four numbers after frame " << previous;
    EXPECT_GT(lines, 100);
    EXPECT_EQ(previous + 1, number("frames"));
    EXPECT_NEAR(distance, number("distance"), 0.01 * number("distance") + 0.01);
    EXPECT_NEAR(turned, number("turned"), 0.01 * number("turned") + 1);
    EXPECT_GT(distance, 5);

    GameRun refused = RunGame(Common() + " --frames 5 --trace " + (save / "no" / "such" / "folder" / "t.txt").string());
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.output.find("--trace"), std::string::npos) << refused.output;
}

}  // namespace
