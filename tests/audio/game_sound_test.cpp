// The game as a player runs it, headless over the shipped content: its sounds play into OpenAL
// Soft's null output without errors, and the round's analytics events are kept in the outbox.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "audio_test_util.hpp"
#include "platform/services/services.hpp"
#include "support/game_process.hpp"

namespace sf::test {
namespace {

// The summary is the last JSON object of standard output (a closing line may follow it).
nlohmann::json Summary(const std::string& output) {
    const auto at = output.rfind("\n{");
    const std::string from = at == std::string::npos ? output : output.substr(at + 1);
    const auto end = from.find("\n}");
    return nlohmann::json::parse(end == std::string::npos ? from : from.substr(0, end + 2));
}

class GameSoundTest : public ::testing::Test {
  protected:
    std::string Args(int frames) const {
        return "--headless --frames " + std::to_string(frames) +
               " --content " SF_CONTENT_DIR " --save-dir " + dir_.path().string() + " --summary -";
    }
    TempDir dir_;
};

TEST_F(GameSoundTest, AHeadlessRunPlaysItsSoundsWithoutErrorsAndKeepsItsEventsInTheOutbox) {
    const GameRun r = RunGame(Args(300), "SF_ANALYTICS_ENDPOINT= SF_ANALYTICS_KEY=");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output.find("error"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("no audio device"), std::string::npos) << r.output;
    const auto summary = Summary(r.output);
    EXPECT_GE(summary.at("soundsPlayed").get<int>(), 1);  // the level's ambience starts on its own

    auto outbox = EventOutbox::Open(dir_ / "outbox.db", 10000);
    ASSERT_TRUE(outbox);
    std::size_t progression = 0;
    for (const auto& e : outbox->Peek(10000)) progression += e.kind == "progression" ? 1 : 0;
    EXPECT_EQ(progression, summary.at("analyticsEvents").get<std::size_t>());
}

TEST_F(GameSoundTest, AWonRoundSoundsItsTapBouncesCoinsAndFinish) {
    // The recorded route of the first level, played from its first frame to the finish.
    const std::string route = SF_CONTENT_DIR "/../tests/flow/data/routes/level1.json";
    const GameRun r = RunGame("--headless --level 1 --input " + route + " --content " SF_CONTENT_DIR
                              " --save-dir " + dir_.path().string() + " --summary -",
                              "SF_ANALYTICS_ENDPOINT= SF_ANALYTICS_KEY=");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output.find("error"), std::string::npos) << r.output;
    const auto summary = Summary(r.output);
    ASSERT_EQ(summary.at("roundsWon").get<int>(), 1) << r.output;
    const int bounces = static_cast<int>(summary.at("bounces").get<float>());
    const int coins = static_cast<int>(summary.at("score").get<float>());
    ASSERT_GT(bounces, 0);
    ASSERT_GT(coins, 0);
    // The ambience and the tap, every bounce's puff or burst, every coin and the finish.
    EXPECT_GE(summary.at("soundsPlayed").get<int>(), 2 + bounces + coins + 1);
}

}  // namespace
}  // namespace sf::test
