// The game as a script runs it when something goes wrong: flags it must refuse, a scene that
// cannot load, output files that cannot be written, saved progress that cannot be stored. A
// failure is never reported as a success: the exit code says so, the summary lists it, and the
// summary on standard output stays pure JSON.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/game_process.hpp"
#include "support/scratch_folder.hpp"

namespace {

namespace fs = std::filesystem;

using sf::test::GameRun;
using sf::test::RunGame;
using sf::test::Streams;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class FailureReport : public ::testing::Test {
protected:
    fs::path scratch, save;
    void SetUp() override {
        scratch = sf::test::TestFolder("failures");
        save = scratch / "save";
        fs::create_directories(save);
    }
    void TearDown() override { fs::remove_all(scratch); }
    std::string Headless(const fs::path& content = SF_CONTENT_DIR) {
        return "--headless --content " + content.string() + " --save-dir " + save.string();
    }
    GameRun Run(const std::string& args, const std::string& env = "") { return RunGame(args, env, Streams::Apart); }
    // The summary a run wrote to standard output; fails the test unless that is all it wrote.
    nlohmann::json Summary(const GameRun& r) {
        nlohmann::json j = nlohmann::json::parse(r.output, nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << "standard output is not only the summary:\n" << r.output;
        return j.is_discarded() ? nlohmann::json::object() : j;
    }
};

struct FlagCase {
    const char* args;
    const char* flag;
};

// CLI11 refuses these with its usual message naming the flag and its validation exit code.
TEST_F(FailureReport, NumberFlagsRefuseNanInfinitiesNegativesAndTooLargeNumbers) {
    const FlagCase cases[] = {
        {"--dt nan", "--dt"},
        {"--dt inf", "--dt"},
        {"--dt -inf", "--dt"},
        {"--dt 1e999", "--dt"},
        {"--dt 0", "--dt"},
        {"--dt 2", "--dt"},
        {"--seed -1", "--seed"},
        {"--seed 18446744073709551616", "--seed"},
        {"--seed 0x10", "--seed"},
        {"--seed 1.5", "--seed"},
        {"--frames -1", "--frames"},
        {"--frames 99999999999999999999", "--frames"},
        {"--frames 2147483648", "--frames"},
        {"--frames 1e3", "--frames"},
        {"--level 2147483648", "--level"},
        {"--level -2147483649", "--level"},
        {"--level ten", "--level"},
    };
    for (const FlagCase& c : cases) {
        GameRun r = Run(Headless() + " " + c.args);
        EXPECT_EQ(r.exitCode, 105) << c.args << "\n" << r.err;  // CLI::ExitCodes::ValidationError
        EXPECT_TRUE(Has(r.err, c.flag)) << c.args << " said: " << r.err;
    }
    GameRun shot = Run(Headless() + " --screenshot 99999999999999999999:" + (scratch / "x.png").string());
    EXPECT_NE(shot.exitCode, 0);
    EXPECT_TRUE(Has(shot.err, "--screenshot")) << shot.err;
}

TEST_F(FailureReport, NumbersAtTheEdgesOfTheFlagsAreTaken) {
    GameRun r = Run(Headless() + " --frames 3 --dt 1 --seed 18446744073709551615 --level -2147483648 --summary -");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Summary(r)["frames"], 3);
}

TEST_F(FailureReport, TheSummaryOnStandardOutputIsOnlyJsonAndSaysTheRunWentWell) {
    GameRun r = Run(Headless() + " --frames 30 --summary -");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    nlohmann::json s = Summary(r);
    EXPECT_EQ(s["frames"], 30);
    EXPECT_EQ(s["progressSaved"], true);
    EXPECT_EQ(s["failures"], nlohmann::json::array());
    EXPECT_TRUE(Has(r.err, "analytics")) << "the log went to standard error: " << r.err;
}

// A content folder of the start-up scene and one level scene, which each case breaks.
class BrokenLevel : public FailureReport {
protected:
    fs::path content;
    void MakeContent(const std::string& levelScene) {
        content = scratch / "content";
        fs::create_directories(content / "scenes");
        fs::copy(fs::path(SF_CONTENT_DIR) / "project.json", content / "project.json");
        fs::copy(fs::path(SF_CONTENT_DIR) / "scenes/startup.json", content / "scenes/startup.json");
        fs::copy(fs::path(SF_CONTENT_DIR) / "sounds", content / "sounds", fs::copy_options::recursive);
        std::ofstream(content / "build.json") << R"({"scenes": ["scenes/startup.json", "scenes/level.json"]})";
        std::ofstream(content / "scenes/level.json") << levelScene;
    }
};

TEST_F(BrokenLevel, ALevelSceneThatCannotLoadEndsAHeadlessRunWithExitThreeNamingTheFile) {
    struct Case {
        const char* name;
        std::string scene;
        const char* says;
    } cases[] = {
        {"missing prefab", R"({"objects": [{"id": "p", "prefab": "prefabs/gone.json"}]})", "prefabs/gone.json"},
        {"truncated", R"({"objects": [{"id": "a", "position": [1, )", "ends too early"},
        {"number beyond a double", R"({"objects": [{"id": "a", "position": [1e999, 0]}]})", "beyond the range"},
        {"huge scale", R"({"objects": [{"id": "a", "scale": [1e20, 1]}]})", "field 'scale'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(scratch / "content");
        MakeContent(c.scene);
        GameRun r = Run(Headless(content) + " --summary -");
        EXPECT_EQ(r.exitCode, 3) << r.err;
        EXPECT_TRUE(Has(r.err, "scenes/level.json")) << r.err;
        EXPECT_TRUE(Has(r.err, c.says)) << r.err;
        nlohmann::json s = Summary(r);
        ASSERT_EQ(s["failures"].size(), 1u) << s.dump();
        EXPECT_TRUE(Has(s["failures"][0].get<std::string>(), "scenes/level.json")) << s.dump();
        EXPECT_LT(s["frames"].get<int>(), 10) << "the run stopped when the load failed";
    }
}

// An art, font or sound file that content names and that is missing or broken: the content is
// sound, the files are not, and the run says so with its own exit code, wherever the file is
// named (project.json, the start-up scene, a level scene).
TEST_F(BrokenLevel, AMissingOrBrokenArtFontOrSoundFileEndsAHeadlessRunWithItsOwnCode) {
    auto with = [](const std::string& component) {
        return R"({"objects": [{"id": "thing", "components": [)" + component + "]}]}";
    };
    struct Case {
        const char* name;
        std::string levelScene;
        std::string startUpScene;  // empty: the shipped one
        const char* project;       // null: the shipped one
        std::vector<std::string> says;
    } cases[] = {
        {"missing art", with(R"({"type": "SpriteRenderer", "sprite": "art/gone.svg"})"), "", nullptr,
         {"scenes/level.json: object 'thing', component 'SpriteRenderer', field 'sprite': the file 'art/gone.svg' "
          "cannot be drawn: no such file"}},
        {"text for art", with(R"({"type": "SpriteRenderer", "sprite": "art/words.svg"})"), "", nullptr,
         {"the file 'art/words.svg' cannot be drawn"}},
        {"a broken picture", with(R"({"type": "SpriteRenderer", "sprite": "art/broken.png"})"), "", nullptr,
         {"the file 'art/broken.png' cannot be drawn"}},
        {"missing UI art", with(R"({"type": "Image", "sprite": "art/gone.png"})"), "", nullptr,
         {"component 'Image', field 'sprite': the file 'art/gone.png'"}},
        {"missing particle art", with(R"({"type": "ParticleEmitter", "sprite": "art/gone.png"})"), "", nullptr,
         {"component 'ParticleEmitter', field 'sprite': the file 'art/gone.png'"}},
        {"missing font", with(R"({"type": "TextLabel", "text": "Hi", "font": "fonts/gone.ttf"})"), "", nullptr,
         {"field 'font': the file 'fonts/gone.ttf' cannot be used as a font: no such file"}},
        {"text for a font", with(R"({"type": "Text", "text": "Hi", "font": "fonts/words.ttf"})"), "", nullptr,
         {"field 'font': the file 'fonts/words.ttf' cannot be used as a font"}},
        {"missing sound", with(R"({"type": "AudioSource", "clip": "sounds/gone.wav"})"), "", nullptr,
         {"field 'clip'", "sounds/gone.wav"}},
        {"text for a sound", with(R"({"type": "AudioSource", "clip": "sounds/words.wav"})"), "", nullptr,
         {"field 'clip'", "sounds/words.wav"}},
        {"missing art in the start-up scene", R"({"objects": []})",
         with(R"({"type": "SpriteRenderer", "sprite": "art/gone.svg"})"), nullptr,
         {"cannot load the start-up scene: scenes/startup.json", "art/gone.svg"}},
        {"the project's font missing", R"({"objects": []})", "",
         R"({"layers": ["Default"], "tags": [], "font": "fonts/gone.ttf"})",
         {"project.json: the font 'fonts/gone.ttf' cannot be used as a font: no such file"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(scratch / "content");
        MakeContent(c.levelScene);
        fs::create_directories(content / "art");
        fs::create_directories(content / "fonts");
        std::ofstream(content / "art/words.svg") << "a picture of a coin, in words";
        std::ofstream(content / "art/broken.png") << "\x89PNG\r\n\x1a\n and then nothing of a picture";
        std::ofstream(content / "fonts/words.ttf") << "the letters A to Z";
        std::ofstream(content / "sounds/words.wav") << "the sound of a coin, in words";
        if (!c.startUpScene.empty()) std::ofstream(content / "scenes/startup.json") << c.startUpScene;
        if (c.project) std::ofstream(content / "project.json") << c.project;
        GameRun r = Run(Headless(content) + " --summary -");
        EXPECT_EQ(r.exitCode, 6) << r.err;
        for (const std::string& part : c.says) EXPECT_TRUE(Has(r.err, part)) << r.err;
    }
}

// A level scene that names a missing picture, played as a player finds it: the run stops at the
// failed load with the file's code, and its summary names the file.
TEST_F(BrokenLevel, AMissingPictureInALevelIsListedInTheSummaryWithItsCode) {
    MakeContent(R"({"objects": [{"id": "thing", "components": [{"type": "SpriteRenderer", "sprite": "art/gone.svg"}]}]})");
    GameRun r = Run(Headless(content) + " --summary -");
    EXPECT_EQ(r.exitCode, 6) << r.err;
    nlohmann::json s = Summary(r);
    ASSERT_EQ(s["failures"].size(), 1u) << s.dump();
    EXPECT_TRUE(Has(s["failures"][0].get<std::string>(), "art/gone.svg")) << s.dump();
    EXPECT_LT(s["frames"].get<int>(), 10) << "the run stopped when the load failed";
}

// A window whose first scene names a missing picture stays open on the error panel instead of
// closing at once, and the run still ends with the file's code.
TEST_F(BrokenLevel, AWindowWhoseStartUpSceneCannotLoadStaysOpenOnTheErrorPanel) {
    MakeContent(R"({"objects": []})");
    std::ofstream(content / "scenes/startup.json")
        << R"({"objects": [{"id": "thing", "components": [{"type": "SpriteRenderer", "sprite": "art/gone.svg"}]}]})";
    GameRun r = Run("--content " + content.string() + " --save-dir " + save.string() + " --frames 40 --summary -",
                   "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0");
    EXPECT_EQ(r.exitCode, 6) << r.err;
    nlohmann::json s = Summary(r);
    EXPECT_EQ(s["frames"], 40) << "the window kept running";
    ASSERT_EQ(s["failures"].size(), 1u) << s.dump();
    EXPECT_TRUE(Has(s["failures"][0].get<std::string>(), "art/gone.svg")) << s.dump();
}

// In a window the game keeps running over the start-up scene, with its error panel (see
// run_report.hpp); the run still ends with the exit code of the failure.
TEST_F(BrokenLevel, InAWindowTheGameKeepsRunningAndStillReportsTheFailure) {
    MakeContent(R"({"objects": [{"id": "p", "prefab": "prefabs/gone.json"}]})");
    GameRun r = Run("--content " + content.string() + " --save-dir " + save.string() + " --frames 40 --summary -",
                   // The video and sound drivers keep memory to the end, which is theirs, not ours.
                   "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0");
    EXPECT_EQ(r.exitCode, 3) << r.err;
    nlohmann::json s = Summary(r);
    EXPECT_EQ(s["frames"], 40) << "the window kept running";
    ASSERT_EQ(s["failures"].size(), 1u) << s.dump();
    EXPECT_TRUE(Has(s["failures"][0].get<std::string>(), "prefabs/gone.json")) << s.dump();
}

TEST_F(FailureReport, AnOutputFileThatCannotBeWrittenFailsTheRun) {
    GameRun early = Run(Headless() + " --frames 5 --record " + (scratch / "no/such/folder/input.json").string());
    EXPECT_EQ(early.exitCode, 2) << early.err;
    EXPECT_TRUE(Has(early.err, "--record")) << early.err;

    if (fs::exists("/dev/full")) {
        GameRun record = Run(Headless() + " --frames 5 --record /dev/full");
        EXPECT_EQ(record.exitCode, 5) << record.err;
        EXPECT_TRUE(Has(record.err, "/dev/full")) << record.err;
        GameRun summary = Run(Headless() + " --frames 5 --summary /dev/full");
        EXPECT_EQ(summary.exitCode, 5) << summary.err;
        EXPECT_TRUE(Has(summary.err, "--summary")) << summary.err;
    }
}

// A save folder on a tmpfs that the test can make read-only, or (when it cannot mount) one made
// read-only by its mode, which binds everyone but root.
class ReadOnlySave {
public:
    explicit ReadOnlySave(const fs::path& folder) : folder_(folder) {
        fs::create_directories(folder);
        mounted_ = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=1m") == 0;
    }
    ~ReadOnlySave() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
        fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add);
    }
    // Makes the folder read-only; false when that cannot be done here.
    bool Lock() {
        if (mounted_) return ::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
        if (::geteuid() == 0) return false;
        fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
        return true;
    }

private:
    fs::path folder_;
    bool mounted_ = false;
};

TEST_F(FailureReport, ProgressThatCannotBeStoredInAReadOnlyFolderIsReported) {
    ReadOnlySave folder(save);
    ASSERT_EQ(Run(Headless() + " --frames 2 --level 2").exitCode, 0);
    if (!folder.Lock()) GTEST_SKIP() << "cannot make a read-only folder here";

    // Nothing changed: the run keeps what was saved and says it cannot save.
    GameRun quiet = Run(Headless() + " --frames 5 --summary -");
    EXPECT_EQ(quiet.exitCode, 0) << quiet.err;
    nlohmann::json q = Summary(quiet);
    EXPECT_EQ(q["savedLevel"], 2);
    EXPECT_EQ(q["progressSaved"], false);

    // A change that cannot be kept fails a headless run.
    GameRun changed = Run(Headless() + " --frames 5 --level 7 --summary -");
    EXPECT_EQ(changed.exitCode, 4) << changed.err;
    nlohmann::json s = Summary(changed);
    EXPECT_EQ(s["progressSaved"], false);
    ASSERT_EQ(s["failures"].size(), 1u) << s.dump();
    EXPECT_TRUE(Has(s["failures"][0].get<std::string>(), "progress was not saved")) << s.dump();
    EXPECT_TRUE(Has(s["failures"][0].get<std::string>(), (save / "progress.db").string())) << s.dump();
}

// The finish key (developer mode) wins the round and stores the next level; on a full disk that
// store never reaches the file.
TEST_F(FailureReport, AHeadlessWinOnAFullDiskSaysTheProgressWasNotSaved) {
    std::error_code ec;
    fs::create_symlink("/dev/full", save / "progress.db", ec);
    if (ec || !fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    std::ofstream(scratch / "finish.json") << R"({"events": [{"frame": 20, "key": "K", "down": true},
                                                            {"frame": 21, "key": "K", "down": false}]})";
    GameRun r = Run(Headless() + " --dev --input " + (scratch / "finish.json").string() + " --summary -");
    nlohmann::json s = Summary(r);
    EXPECT_EQ(s["roundsWon"], 1) << r.err;
    EXPECT_EQ(r.exitCode, 4) << r.err;
    EXPECT_EQ(s["progressSaved"], false);
    ASSERT_FALSE(s["failures"].empty());
    EXPECT_TRUE(Has(s["failures"].back().get<std::string>(), "full")) << s.dump();
}

}  // namespace
