// The shipped levels must be played to be won: no level falls to the start tap alone, from
// Level 3 on no single key hold before the tap wins, and seeded random key play finds the
// first level easy, the last one nearly impossible, and each level no easier than the one
// before it (give or take a breather). scripts/levels measures the same with more rounds.
#include <gtest/gtest.h>

#include <string>

#include "support/machine_play.hpp"

namespace sf::test {
namespace {

constexpr int kLevels = 10;

Outcome Play(int level, Mode mode, int index) {
    LevelRun run;
    std::string error;
    Outcome o = PlayRound(run, level, mode, index, &error);
    EXPECT_TRUE(error.empty()) << error;
    return o;
}

class LevelDifficultyTest : public ::testing::TestWithParam<int> {};

TEST_P(LevelDifficultyTest, TheStartTapAloneDoesNotWinInAMinute) {
    EXPECT_STRNE(Play(GetParam(), Mode::Idle, 0).result, "won");
}

TEST_P(LevelDifficultyTest, NoSingleKeyHoldBeforeTheTapWinsFromLevelThreeOn) {
    const int level = GetParam();
    if (level < 3) GTEST_SKIP() << "the first two levels teach turning: a good tilt may win them";
    // Both keys, every length from 1 to 40 frames.
    for (int run = 0; run < 80; ++run)
        EXPECT_STRNE(Play(level, Mode::Hold, run).result, "won")
            << "holding " << (run % 2 == 0 ? "A" : "D") << " for " << 1 + run / 2 << " frames wins Level " << level;
}

TEST_P(LevelDifficultyTest, TheLaterLevelsCanBeLostToCarelessTurns) {
    const int level = GetParam();
    if (level < 5) GTEST_SKIP() << "the first levels have nothing to fall into";
    int lost = 0;
    for (int run = 0; run < 20 && lost == 0; ++run) lost += std::string(Play(level, Mode::Random, run).result) == "lost";
    EXPECT_GT(lost, 0) << "random play never loses Level " << level;
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, LevelDifficultyTest, ::testing::Range(1, kLevels + 1),
                         [](const ::testing::TestParamInfo<int>& i) { return "level" + std::to_string(i.param); });

TEST(LevelCurve, RandomKeyPlayFindsTheFirstLevelEasyAndTheLastNearlyImpossible) {
    constexpr int kRounds = 40;
    constexpr double kBreather = 0.15;  // 40 rounds are a small sample: allow some wobble
    double previous = 1;
    for (int level = 1; level <= kLevels; ++level) {
        int won = 0;
        for (int run = 0; run < kRounds; ++run) won += std::string(Play(level, Mode::Random, run).result) == "won";
        const double rate = static_cast<double>(won) / kRounds;
        if (level == 1) {
            EXPECT_GE(rate, 0.5) << "the first level is too hard";
        }
        if (level == kLevels) {
            EXPECT_LE(rate, 0.05) << "the last level is too easy";
        }
        EXPECT_LE(rate, previous + kBreather) << "Level " << level << " is easier than Level " << level - 1;
        previous = rate;
    }
}

}  // namespace
}  // namespace sf::test
