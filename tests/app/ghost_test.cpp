// The ghost of the best win, played by the springfoot executable: a recorded win leaves a ghost
// that retraces it frame by frame beside a player who only taps, touching nothing; a saved ghost
// that does not read back is dropped; only a faster win replaces it; the settings' switch hides it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "flow/ghost_record.hpp"
#include "flow/pref_keys.hpp"
#include "platform/content/scripted_input.hpp"
#include "platform/storage/key_value_store.hpp"
#include "support/game_process.hpp"
#include "support/scratch_folder.hpp"

namespace sf::test {
namespace {

namespace fs = std::filesystem;

struct Pose {
    double x = 0, y = 0, angle = 0;
};
using Trace = std::map<long long, Pose>;

Trace ReadTrace(const fs::path& file) {
    Trace trace;
    std::ifstream in(file);
    long long frame = 0;
    Pose p;
    while (in >> frame >> p.x >> p.y >> p.angle) trace[frame] = p;
    return trace;
}

// The trace prints x and y to 0.1 mm and the angle to 0.01 degree; the ghost keeps them to a
// sixteenth of a millimetre and a 182nd of a degree. Two poses are the same when they differ by no
// more than those roundings.
bool Same(const Pose& a, const Pose& b) {
    return std::fabs(a.x - b.x) <= 1.1e-4 && std::fabs(a.y - b.y) <= 1.1e-4 &&
           std::fabs(std::remainder(a.angle - b.angle, 360.0)) <= 0.011;
}

std::string Describe(long long frame, const Pose& p) {
    return std::to_string(frame) + ": " + std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.angle);
}

double Field(const std::string& output, const std::string& key) {
    const auto at = output.find("\"" + key + "\": ");
    return at == std::string::npos ? -1e9 : std::stod(output.substr(at + key.size() + 4));
}

constexpr long long kTapFrame = 20;  // the first tap of the shipped routes

class GhostTest : public ::testing::Test {
protected:
    fs::path dir = sf::test::TestFolder("ghost");
    fs::path tapOnly = dir / "tap.json";

    void SetUp() override {
        fs::create_directories(dir);
        std::ofstream(tapOnly) << R"({"events": [{"frame": 20, "pointer": 1, "x": 0.5, "y": 0.5, "down": true},
                                                 {"frame": 21, "pointer": 1, "x": 0.5, "y": 0.5, "down": false}]})";
    }
    void TearDown() override { fs::remove_all(dir); }

    GameRun Play(const std::string& save, const std::string& args) {
        return RunGame("--headless --content " SF_CONTENT_DIR " --level 1 --save-dir " + (dir / save).string() + " " +
                       args + " --summary -");
    }
    GameRun WinLevelOne(const std::string& save, const std::string& more = "") {
        return Play(save, "--input " SF_ROUTES_DIR "/level1.json " + more);
    }

    // The store of a save folder, opened as the game opens it (the game must not be running).
    std::unique_ptr<KeyValueStore> Store(const std::string& save) {
        fs::create_directories(dir / save);
        return SqliteKeyValueStore::Open(dir / save / "progress.db");
    }
    bool StoredGhost(const std::string& save, GhostRecord& out, std::vector<std::uint8_t>* bytes = nullptr) {
        std::vector<std::uint8_t> stored;
        if (!Store(save)->GetBytes(PrefKeys::GHOST_PREFIX + "1", stored)) return false;
        if (bytes) *bytes = stored;
        std::string why;
        EXPECT_TRUE(out.Decode(stored, 1, &why)) << why;
        return true;
    }
};

TEST_F(GhostTest, ARecordedWinLeavesAGhostThatRetracesItFrameByFrameAndTouchesNothing) {
    // The win, with nothing saved before it: no ghost is drawn.
    GameRun win = WinLevelOne("save", "--trace " + (dir / "win.txt").string() + " --ghost-trace " +
                                          (dir / "none.txt").string());
    ASSERT_EQ(win.exitCode, 0) << win.output;
    ASSERT_EQ(Field(win.output, "roundsWon"), 1) << win.output;
    EXPECT_TRUE(ReadTrace(dir / "none.txt").empty()) << "a ghost was drawn before the first win";
    const Trace original = ReadTrace(dir / "win.txt");
    const long long winFrame = original.rbegin()->first;  // the round ends with the win

    GhostRecord ghost;
    ASSERT_TRUE(StoredGhost("save", ghost));
    EXPECT_EQ(ghost.processor, ThisProcessor());
    EXPECT_FALSE(ghost.build.empty());
    // One pose for every frame from the one after the tap until the win, and the body entered the
    // finish two seconds (120 frames) before the win, when the finish ends the round.
    EXPECT_EQ(kTapFrame + 1 + static_cast<long long>(ghost.Frames()), winFrame);
    EXPECT_NEAR(static_cast<double>(winFrame - (kTapFrame + 1 + ghost.finishFrame)), 120, 1);

    // Beside a player who only taps, with the ghost, and the same without one.
    const std::string frames = " --frames " + std::to_string(winFrame + 60);
    GameRun beside = Play("save", "--input " + tapOnly.string() + frames + " --trace " + (dir / "player.txt").string() +
                                      " --ghost-trace " + (dir / "ghost.txt").string());
    GameRun alone = Play("fresh", "--input " + tapOnly.string() + frames + " --trace " + (dir / "alone.txt").string());
    ASSERT_EQ(beside.exitCode, 0) << beside.output;
    ASSERT_EQ(alone.exitCode, 0) << alone.output;

    const Trace shown = ReadTrace(dir / "ghost.txt"), player = ReadTrace(dir / "player.txt");
    // Drawn in every frame the level scene is (the first frame is the start-up scene's).
    ASSERT_EQ(shown.size(), player.size());
    ASSERT_EQ(shown.begin()->first, player.begin()->first);
    ASSERT_EQ(shown.rbegin()->first, winFrame + 59);
    const Pose first = original.at(kTapFrame + 1), last = original.at(winFrame - 1);
    int parted = 0;
    for (const auto& [frame, pose] : shown) {
        // Before play it stands where the win's first frame of play put the body; then it is
        // where the body was in the same frame of the win; once the win is over it stays in the
        // finish, where the body shrank away.
        const Pose& expected = frame <= kTapFrame ? first : frame < winFrame ? original.at(frame) : last;
        if (!Same(pose, expected) && parted++ < 5)
            ADD_FAILURE() << "the ghost at " << Describe(frame, pose) << " where the win had " << Describe(frame, expected);
    }
    EXPECT_EQ(parted, 0) << "frames where the ghost parted from the win";
    // The ghost reaches the finish at the recorded frame: the pose there is the win's.
    const long long finish = kTapFrame + 1 + ghost.finishFrame;
    EXPECT_TRUE(Same(shown.at(finish), original.at(finish)));
    EXPECT_FALSE(Same(shown.at(finish), shown.at(finish - 10))) << "the ghost is still at the finish";

    // It touches nothing: the player's round is the same, frame for frame, with or without it.
    const Trace lone = ReadTrace(dir / "alone.txt");
    EXPECT_EQ(player.size(), lone.size());
    int differ = 0;
    for (const auto& [frame, pose] : lone)
        if (!player.count(frame) || player.at(frame).x != pose.x || player.at(frame).y != pose.y) ++differ;
    EXPECT_EQ(differ, 0);
    for (const char* key : {"score", "bounces", "distance", "roundsWon", "roundsLost"})
        EXPECT_EQ(Field(beside.output, key), Field(alone.output, key)) << key;
}

// A saved ghost that does not read back is refused with a line that says why, dropped from the
// store, and the level plays as it does without one.
TEST_F(GhostTest, ASavedGhostThatDoesNotReadBackIsDroppedAndTheLevelPlays) {
    GhostRecord good;
    good.level = 1;
    for (int i = 0; i < 30; ++i) good.Add({2.5f + 0.1f * static_cast<float>(i), 2.2f, 0, 1});
    good.finishFrame = 20;
    std::vector<std::uint8_t> valid;
    good.Encode(valid);
    GhostRecord otherLevel = good;
    otherLevel.level = 2;
    std::vector<std::uint8_t> ofLevelTwo;
    otherLevel.Encode(ofLevelTwo);

    struct Case {
        const char* name;
        std::function<std::vector<std::uint8_t>()> bytes;
        const char* says;
    };
    const Case cases[] = {
        {"truncated", [&] { return std::vector<std::uint8_t>(valid.begin(), valid.end() - 5); }, "cut short"},
        {"older version", [&] { auto b = valid; b[4] = 0; return b; }, "format version 0"},
        {"another level", [&] { return ofLevelTwo; }, "level index 2"},
        {"absurd frame count", [&] { auto b = valid; b[15] = 0x7f; return b; }, "frames"},
        {"not a ghost at all", [] { return std::vector<std::uint8_t>{'n', 'o', 'p', 'e'}; }, "too short"},
    };
    GameRun alone = Play("fresh", "--input " + tapOnly.string() + " --frames 90");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string save = std::string("save-") + c.name;
        for (char& ch : save)
            if (ch == ' ') ch = '-';
        ASSERT_TRUE(Store(save)->SetBytes(PrefKeys::GHOST_PREFIX + "1", c.bytes()));
        GameRun run = Play(save, "--input " + tapOnly.string() + " --frames 90 --ghost-trace " + (dir / "g.txt").string());
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_NE(run.output.find("the saved ghost of level index 1 was refused"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
        EXPECT_TRUE(ReadTrace(dir / "g.txt").empty());
        std::vector<std::uint8_t> left;
        EXPECT_FALSE(Store(save)->GetBytes(PrefKeys::GHOST_PREFIX + "1", left)) << "the refused ghost was kept";
        for (const char* key : {"frames", "score", "bounces", "distance"})
            EXPECT_EQ(Field(run.output, key), Field(alone.output, key)) << key;
    }
    // The sound one beside them is taken.
    ASSERT_TRUE(Store("sound")->SetBytes(PrefKeys::GHOST_PREFIX + "1", valid));
    GameRun run = Play("sound", "--input " + tapOnly.string() + " --frames 90 --ghost-trace " + (dir / "g.txt").string());
    EXPECT_EQ(run.output.find("refused"), std::string::npos) << run.output;
    EXPECT_EQ(ReadTrace(dir / "g.txt").size(), 89u);  // every frame of the level scene
}

// A win replaces the kept ghost only when it reached the finish in fewer frames.
TEST_F(GhostTest, OnlyAFasterWinReplacesTheGhost) {
    auto ghostOf = [](std::uint32_t frames, std::uint32_t finish) {
        GhostRecord r;
        r.level = 1;
        for (std::uint32_t i = 0; i < frames; ++i) r.Add({2.5f, 2.2f, 0, 1});
        r.finishFrame = finish;
        std::vector<std::uint8_t> bytes;
        r.Encode(bytes);
        return bytes;
    };
    const std::vector<std::uint8_t> quick = ghostOf(30, 10), slow = ghostOf(5000, 4880);
    ASSERT_TRUE(Store("quick")->SetBytes(PrefKeys::GHOST_PREFIX + "1", quick));
    ASSERT_TRUE(Store("slow")->SetBytes(PrefKeys::GHOST_PREFIX + "1", slow));
    for (const char* save : {"quick", "slow"}) ASSERT_EQ(Field(WinLevelOne(save).output, "roundsWon"), 1) << save;

    GhostRecord kept;
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(StoredGhost("quick", kept, &bytes));
    EXPECT_EQ(bytes, quick) << "a slower win replaced a faster ghost";
    ASSERT_TRUE(StoredGhost("slow", kept));
    EXPECT_LT(kept.finishFrame, 4880u);
    EXPECT_EQ(kept.processor, ThisProcessor());
}

// The settings' switch, stored as the panel stores it, hides the ghost; switched back on, it shows.
TEST_F(GhostTest, TheGhostSwitchHidesIt) {
    GhostRecord r;
    r.level = 1;
    for (int i = 0; i < 10; ++i) r.Add({2.5f, 2.2f, 0, 1});
    std::vector<std::uint8_t> bytes;
    r.Encode(bytes);
    ASSERT_TRUE(Store("save")->SetBytes(PrefKeys::GHOST_PREFIX + "1", bytes));
    for (int off : {1, 0}) {
        SCOPED_TRACE(off);
        Store("save")->Set(PrefKeys::GHOSTS_OFF, off);
        GameRun run = Play("save", "--frames 30 --ghost-trace " + (dir / "g.txt").string());
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(ReadTrace(dir / "g.txt").size(), off ? 0u : 29u);  // every frame of the level scene
    }
}

}  // namespace
}  // namespace sf::test
