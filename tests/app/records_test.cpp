// A level won again and again by the game's executable, each run a new process on the same save
// folder: the round's time and stars in the run summary, the best time kept only from the better
// run, and what a restart finds.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "flow/level_records.hpp"
#include "platform/scene/ui.hpp"
#include "platform/storage/key_value_store.hpp"
#include "support/content_copy.hpp"
#include "support/game_process.hpp"
#include "support/level_run.hpp"
#include "support/scratch_folder.hpp"
#include "ui/ui_records.hpp"

namespace sf::test {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Level 1 with a par of 4 s: the recorded route wins under it, a longer turn at the start wins
// over it.
constexpr double kPar = 4.0;

class RecordsRun : public ::testing::Test {
protected:
    ContentCopy content;
    fs::path save;
    fs::path slow;

    void SetUp() override {
        save = sf::test::TestFolder("records");
        fs::create_directories(save);
        Json map = Json::parse(std::ifstream(content.Map(1)));
        Json& props = map["properties"];
        for (auto it = props.begin(); it != props.end();) it = (*it)["name"] == "parTime" ? props.erase(it) : it + 1;
        props.push_back({{"name", "parTime"}, {"type", "float"}, {"value", kPar}});
        std::ofstream(content.Map(1)) << map.dump(1);
        // The tap of the recorded route, then the turn held for 13 frames instead of 5.
        Json input = Json::parse(std::ifstream(SF_ROUTES_DIR "/level1.json"));
        input["events"][3]["frame"] = 35;
        slow = save / "slow.json";
        std::ofstream(slow) << input.dump();
    }
    void TearDown() override { fs::remove_all(save); }

    Json Play(const std::string& args) {
        GameRun r = RunGame("--headless --content " + content.path().string() + " --save-dir " +
                                (save / "data").string() + " --summary - " + args,
                            "", Streams::Apart);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        try {
            return Json::parse(r.output);
        } catch (const Json::exception& e) {
            ADD_FAILURE() << "no summary: " << e.what() << "\n" << r.output << r.err;
            return Json::object();
        }
    }
    Json Win(const fs::path& input) {
        Json s = Play("--level 1 --input " + input.string());
        EXPECT_EQ(s["roundsWon"], 1) << s.dump();
        return s;
    }
};

TEST_F(RecordsRun, TheBestTimeAndStarsComeOnlyFromTheBetterRunAndSurviveARestart) {
    const Json slowWin = Win(slow);
    ASSERT_TRUE(slowWin["roundTime"].is_number()) << slowWin.dump();
    EXPECT_GT(slowWin["roundTime"].get<double>(), kPar);
    EXPECT_EQ(slowWin["stars"], 2) << "finished, every coin, over par: " << slowWin.dump();
    EXPECT_EQ(slowWin["bestTime"], slowWin["roundTime"]);

    const Json fastWin = Win(SF_ROUTES_DIR "/level1.json");
    ASSERT_TRUE(fastWin["roundTime"].is_number()) << fastWin.dump();
    EXPECT_LE(fastWin["roundTime"].get<double>(), kPar);
    EXPECT_EQ(fastWin["stars"], 3) << fastWin.dump();
    EXPECT_EQ(fastWin["bestTime"], fastWin["roundTime"]);

    // The slow run again: the same round as the first time, and the record stays the fast one.
    const Json slowAgain = Win(slow);
    EXPECT_EQ(slowAgain["roundTime"], slowWin["roundTime"]);
    EXPECT_EQ(slowAgain["stars"], 2);
    EXPECT_EQ(slowAgain["bestTime"], fastWin["roundTime"]);

    // A new process that plays nothing finds the record of Level 1 (the saved level is now 2;
    // --level 1 shows Level 1 again) and has no round of its own.
    const Json restart = Play("--level 1 --frames 5");
    EXPECT_EQ(restart["bestTime"], fastWin["roundTime"]) << restart.dump();
    EXPECT_TRUE(restart["roundTime"].is_null());
    EXPECT_TRUE(restart["stars"].is_null());
    // Level 2 was never won: no best time.
    EXPECT_TRUE(Play("--level 2 --frames 5")["bestTime"].is_null());

    // The selector of a level scene made from that save file shows the fast run's time and three
    // stars on Level 1's button; Level 2, reached, is open; Level 3 is locked.
    LevelRun run;
    {
        const auto file = SqliteKeyValueStore::Open(save / "data" / "progress.db");
        ASSERT_TRUE(file->Persistent());
        for (const std::string& key : file->Keys("")) run.store.Set(key, *file->Get(key));
    }
    std::string error;
    ASSERT_TRUE(run.Start(run.store.Get(PrefKeys::LEVEL, 1), &error)) << error;
    run.Find("levelSelect/selectorPanel")->SetActive(true);
    run.Step();
    const auto button = [&](int level) -> UiLevelButton& {
        return *run.rt.world().FindObjectByName("Level " + std::to_string(level))->GetComponent<UiLevelButton>();
    };
    const auto ms = static_cast<std::int32_t>(std::lround(fastWin["roundTime"].get<double>() * 1000));
    EXPECT_EQ(button(1).bestText->GetText(), LevelRecords::TimeText(ms));
    for (const Ref<Image>& star : button(1).stars) {
        const Color c = star->color, gold = button(1).earnedColor;
        EXPECT_TRUE(c.r == gold.r && c.g == gold.g && c.b == gold.b && c.a == gold.a);
    }
    EXPECT_FALSE(button(2).Locked());
    EXPECT_EQ(button(2).bestText->GetText(), "-");
    EXPECT_TRUE(button(3).Locked());
}

// The round time is game time from the first tap: a tap later in the same input wins in the same
// time, since the clock stands still until it.
TEST_F(RecordsRun, TheRoundTimeStartsAtTheFirstTap) {
    Json input = Json::parse(std::ifstream(SF_ROUTES_DIR "/level1.json"));
    for (Json& e : input["events"]) e["frame"] = e["frame"].get<int>() + 90;
    const fs::path later = save / "later.json";
    std::ofstream(later) << input.dump();
    const Json early = Win(SF_ROUTES_DIR "/level1.json");
    const Json late = Win(later);
    EXPECT_EQ(late["roundTime"], early["roundTime"]);
    EXPECT_GT(late["frames"].get<int>(), early["frames"].get<int>());
}

}  // namespace
}  // namespace sf::test
