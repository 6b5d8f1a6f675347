// The game started on a desktop as a newcomer starts it: with no display, or with no sound
// device, it says so in its own one line, and nothing else reaches the terminal; --help lists
// the keys, the developer keys among them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/game_process.hpp"
#include "support/scratch_folder.hpp"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Standard error's lines without terminal colour.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::string plain;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '\x1b') {
                while (i < line.size() && line[i] != 'm') ++i;
                continue;
            }
            plain += line[i];
        }
        lines.push_back(plain);
    }
    return lines;
}

struct Outcome {
    int exitCode = -1;
    std::string out;
    std::vector<std::string> errLines;
};

class DesktopTest : public ::testing::Test {
protected:
    fs::path save;
    void SetUp() override {
        save = sf::test::TestFolder("desktop");
        fs::create_directories(save);
    }
    void TearDown() override { fs::remove_all(save); }

    // Runs the game in a window (no --headless) with no display of any kind in its environment
    // but what `env` adds. A run that hangs is stopped after 60 s (exit code 124).
    Outcome Window(const std::string& env, const std::string& args) {
        const sf::test::GameRun run = sf::test::RunGame(
            "--content " SF_CONTENT_DIR " --save-dir " + (save / "data").string() + " " + args,
            "env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER " + env + " timeout 60",
            sf::test::Streams::Apart);
        return {run.exitCode, run.output, Lines(run.err)};
    }
    std::string Log() { return ReadFile(save / "data" / "springfoot.log"); }
};

std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
}

TEST_F(DesktopTest, AWindowWithNoDisplaySaysSoInOneLineAndFails) {
    const Outcome r = Window("", "");
    EXPECT_EQ(r.exitCode, 2) << "124 means it never ended";
    ASSERT_EQ(r.errLines.size(), 1u) << Joined(r.errLines);
    EXPECT_NE(r.errLines[0].find("no display"), std::string::npos) << r.errLines[0];
    EXPECT_NE(r.errLines[0].find("--headless"), std::string::npos) << r.errLines[0];
    EXPECT_EQ(r.out, "");
}

TEST_F(DesktopTest, AnOffScreenDriverNamedOnPurposeStillOpensAWindow) {
    const Outcome r = Window(std::string("SDL_VIDEODRIVER=offscreen SF_AUDIO=off ") + sf::test::kNoDriverLeakChecks, "--frames 3");
    EXPECT_EQ(r.exitCode, 0) << Joined(r.errLines);
    EXPECT_NE(r.out.find("ran 3 frames"), std::string::npos) << r.out;
}

// ALSA with an empty configuration knows no sound device on any machine, and OpenAL Soft's
// ALSA output then finds none. The libraries' lines stay off the terminal; ALSA's reach the log
// file. A user who asks for OpenAL Soft's log with ALSOFT_LOGLEVEL gets it.
TEST_F(DesktopTest, NoSoundDevicePrintsTheGamesLineAndNoLibraryLines) {
    struct Case {
        const char* env;
        bool openAlLines;
    } cases[] = {
        {"", false},
        {"ALSOFT_LOGLEVEL=1 ", true},
    };
    for (const Case& c : cases) {
        const Outcome r = Window(std::string("SDL_VIDEODRIVER=offscreen ALSA_CONFIG_PATH=/dev/null ALSOFT_DRIVERS=alsa ") +
                                 c.env + sf::test::kNoDriverLeakChecks,
                             "--frames 3");
        EXPECT_EQ(r.exitCode, 0) << Joined(r.errLines);
        int noDevice = 0, openAl = 0;
        for (const std::string& line : r.errLines) {
            if (line.find("AL lib") != std::string::npos) {
                ++openAl;
                continue;
            }
            if (line.find("no audio device") != std::string::npos) ++noDevice;
            EXPECT_TRUE(line.rfind("warning: ", 0) == 0 || line.rfind("error: ", 0) == 0)
                << "not one of the game's lines: " << line;
        }
        EXPECT_EQ(noDevice, 1) << c.env << Joined(r.errLines);
        EXPECT_EQ(openAl > 0, c.openAlLines) << c.env << Joined(r.errLines);
        EXPECT_NE(Log().find("ALSA: "), std::string::npos) << "ALSA's own words are kept in the log file";
        fs::remove_all(save / "data");
    }
}

// Every key a component of the level scene is given in content (the overlay's toggle, the
// reload key) and every key the game reads itself is in --help.
TEST(Help, ListsEveryKeyTheDeveloperKeysAmongThem) {
    const sf::test::GameRun help = sf::test::RunGame("--help");
    EXPECT_EQ(help.exitCode, 0) << help.output;
    const std::string dev = help.output.substr(std::min(help.output.find("Developer keys"), help.output.size()));
    ASSERT_FALSE(dev.empty()) << help.output;
    std::vector<std::string> keys = {"Left Shift", "Left Control", "Up / Down Arrow", "K "};
    const nlohmann::json scene = nlohmann::json::parse(ReadFile(fs::path(SF_CONTENT_DIR) / "scenes/level.json"));
    std::vector<const nlohmann::json*> todo = {&scene};
    while (!todo.empty()) {  // every "key" field of a component, wherever it sits in the scene
        const nlohmann::json& j = *todo.back();
        todo.pop_back();
        if (j.is_object() && j.contains("type") && j.contains("key") && j["key"].is_string())
            keys.push_back(j["key"].get<std::string>() + " ");
        if (j.is_structured())
            for (const auto& item : j) todo.push_back(&item);
    }
    ASSERT_GE(keys.size(), 6u) << "the level scene names the F3 and F5 keys";
    for (const std::string& k : keys) EXPECT_NE(dev.find("  " + k), std::string::npos) << k << " is not in:\n" << dev;
    for (const char* k : {"Escape", "P "}) EXPECT_NE(help.output.find(k), std::string::npos) << k;
}

}  // namespace
