// The springfoot executable as a user or a script runs it.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "support/game_process.hpp"
#include "support/scratch_folder.hpp"

namespace {

namespace fs = std::filesystem;

using sf::test::GameRun;
using sf::test::RunGame;

class AppTest : public ::testing::Test {
protected:
    fs::path save;
    void SetUp() override {
        save = sf::test::TestFolder("app");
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

// SDL_image and the image libraries it brings are loaded when a picture is first decoded or
// written, and SDL_ttf with FreeType when text is first measured or drawn, not by every start: a
// headless run that draws nothing never loads them (the content's font check reads the font
// file itself); one that writes a screenshot of the level's first frame, which shows text, loads
// both, and writes it. (The dynamic linker names every file it loads.)
TEST_F(AppTest, TheImageAndFontLibrariesLoadOnlyForARunThatDrawsAFrame) {
    const fs::path shot = save / "first.png";
    struct Case {
        std::string args;
        bool loads;
    } cases[] = {{"", false}, {" --screenshot 1:" + shot.string(), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        GameRun r = RunGame(Common() + " --frames 2" + c.args, "LD_DEBUG=files", sf::test::Streams::Apart);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.err.find("file=libSDL2-2.0.so.0"), std::string::npos) << "the linker said nothing";
        for (const char* library : {"file=libSDL2_image", "file=libSDL2_ttf", "file=libfreetype"})
            EXPECT_EQ(r.err.find(library) != std::string::npos, c.loads) << library;
        EXPECT_EQ(fs::exists(shot), c.loads);
    }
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
        {"--headless --screen 16384x16384", "--screen: expected WIDTHxHEIGHT with each a whole number from 1 to 4096"},
        {"--headless --screen 4097x100", "from 1 to 4096"},
        {"--headless --screen 0x100", "from 1 to 4096"},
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

// A recording names the processor and the build that made it; replayed on another processor, the
// game says the round may part from it, and still plays it.
TEST_F(AppTest, ARecordingNamesItsProcessorAndBuildAndAReplayFromAnotherProcessorSaysSo) {
    fs::create_directories(save);
    const fs::path recorded = save / "recorded.json";
    std::ofstream(save / "input.json") << R"({"events": [{"frame": 2, "key": "D", "down": true}]})";
    GameRun r = RunGame(Common() + " --frames 5 --input " + (save / "input.json").string() + " --record " + recorded.string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::ifstream in(recorded);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto by = text.find("\"recordedBy\"");
    ASSERT_NE(by, std::string::npos) << text;
    const auto build = text.find("\"build\": \"", by);
    ASSERT_NE(build, std::string::npos) << text;
    EXPECT_NE(text[build + 10], '"') << "the build is named: " << text;
    EXPECT_EQ(r.output.find("was recorded on"), std::string::npos) << r.output;

    std::ofstream(save / "other.json") << R"({"recordedBy": {"processor": "z80", "build": "b1"},
        "events": [{"frame": 2, "key": "D", "down": true}]})";
    GameRun other = RunGame(Common() + " --frames 5 --input " + (save / "other.json").string());
    EXPECT_EQ(other.exitCode, 0) << other.output;
    EXPECT_NE(other.output.find("was recorded on z80 (b1)"), std::string::npos) << other.output;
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

namespace {

// A whole-number field of the summary, or -999 when it is absent or not a number.
long long SummaryField(const std::string& out, const std::string& name) {
    const std::string key = "\"" + name + "\": ";
    const std::size_t at = out.find(key);
    if (at == std::string::npos) return -999;
    const std::string rest = out.substr(at + key.size());
    if (rest.empty() || (rest[0] != '-' && !std::isdigit(static_cast<unsigned char>(rest[0])))) return -999;
    return std::stoll(rest);
}

// Runs of white space made one space, so that wrapped prose can be searched.
std::string OneLine(const std::string& text) {
    std::string out;
    for (char ch : text) {
        const bool space = ch == ' ' || ch == '\n' || ch == '\t';
        if (space && (out.empty() || out.back() == ' ')) continue;
        out += space ? ' ' : ch;
    }
    return out;
}

}  // namespace

// What --help and the README promise for --level N is what a run does: N is stored as the saved
// level and the player sees Level N (0 shows Level 1; past 10 the number counts on), and the
// summary's shownLevel is the number on the screen.
TEST_F(AppTest, TheLevelFlagDoesWhatTheHelpAndTheReadmeSay) {
    const std::string promise = "the player then sees and plays Level N";
    GameRun help = RunGame("--help");
    EXPECT_NE(OneLine(help.output).find(promise), std::string::npos) << help.output;
    std::ifstream readme(std::string(SF_CONTENT_DIR) + "/../README.md");
    std::stringstream text;
    text << readme.rdbuf();
    EXPECT_NE(OneLine(text.str()).find("the player then sees and plays Level N"), std::string::npos);

    struct Case {
        int flag, shown;
    };
    for (Case c : {Case{0, 1}, Case{1, 1}, Case{2, 2}, Case{7, 7}, Case{10, 10}, Case{11, 11}, Case{25, 25}}) {
        fs::remove_all(save);
        GameRun r = RunGame(Common() + " --frames 3 --level " + std::to_string(c.flag) + " --summary -");
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(SummaryField(r.output, "savedLevel"), c.flag) << r.output;
        EXPECT_EQ(SummaryField(r.output, "shownLevel"), c.shown) << "--level " << c.flag << ": " << r.output;
    }
    // A fresh install, no flag: Level 1. The start-up alone (no level scene yet) shows none.
    fs::remove_all(save);
    GameRun fresh = RunGame(Common() + " --frames 3 --summary -");
    EXPECT_EQ(SummaryField(fresh.output, "shownLevel"), 1) << fresh.output;
    GameRun startUp = RunGame(Common() + " --frames 1 --summary -");
    EXPECT_NE(startUp.output.find("\"shownLevel\": null"), std::string::npos) << startUp.output;
}

// A won round: the summary names the level played as the win panel does, and the next one saved.
TEST_F(AppTest, AWonRoundsSummaryShowsTheLevelPlayedAndSavesTheNext) {
    GameRun r = RunGame(Common() + " --level 4 --input " SF_ROUTES_DIR "/level4.json --summary -");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(SummaryField(r.output, "roundsWon"), 1) << r.output;
    EXPECT_EQ(SummaryField(r.output, "shownLevel"), 4) << r.output;
    EXPECT_EQ(SummaryField(r.output, "savedLevel"), 5) << r.output;
    // Without --summary the closing line says the same.
    GameRun line = RunGame(Common() + " --frames 3 --level 4");
    EXPECT_NE(line.output.find("Level 4 (saved level 4)"), std::string::npos) << line.output;
}
