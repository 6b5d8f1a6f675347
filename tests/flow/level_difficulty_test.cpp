// The shipped levels must be played to be won, and get harder in the order a player meets them,
// measured with fixed seeds (scripts/levels measures the same with more rounds):
// - no level falls to the start tap alone, and from Level 3 on no single key hold before the tap
//   wins;
// - seeded random key play wins Level 1 at least half the time and Level 10 at most one time in
//   twenty, falling level by level with at most one breather, and random taps on the bars never
//   make a level harder for it than keys alone (beyond the noise of 40 rounds);
// - the looking-ahead players' figures are held by level_curve_test.cpp, which takes minutes.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "support/in_children.hpp"
#include "support/machine_play.hpp"

namespace sf::test {
namespace {

constexpr int kLevels = 10;
constexpr int kJobs = 8;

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

TEST_P(LevelDifficultyTest, FromLevelThreeOnCarelessTurnsCanLoseTheRound) {
    const int level = GetParam();
    if (level < 3) GTEST_SKIP() << "the first two levels have nothing to fall into";
    int lost = 0;
    for (int run = 0; run < 20 && lost == 0; ++run) lost += std::string(Play(level, Mode::Random, run).result) == "lost";
    EXPECT_GT(lost, 0) << "random play never loses Level " << level;
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, LevelDifficultyTest, ::testing::Range(1, kLevels + 1),
                         [](const ::testing::TestParamInfo<int>& i) { return "level" + std::to_string(i.param); });

// Rounds won of `rounds` seeded rounds of `mode` on every level, the levels side by side.
std::vector<int> RandomWins(Mode mode, int rounds) {
    const std::vector<std::string> lines = InChildren(kLevels, kJobs, [&](int i) {
        int won = 0;
        for (int run = 0; run < rounds; ++run) won += std::string(Play(i + 1, mode, run).result) == "won";
        return std::to_string(won);
    });
    std::vector<int> wins;
    for (const std::string& l : lines) {
        EXPECT_EQ(l.find("failed"), std::string::npos) << l;
        wins.push_back(std::atoi(l.c_str()));
    }
    return wins;
}

TEST(LevelCurve, RandomKeyPlayFallsFromEasyToNearlyImpossibleAndBarTapsNeverMakeALevelHarder) {
    constexpr int kRounds = 40;
    constexpr int kNoise = 4;  // rounds of 40: a tenth
    const std::vector<int> keys = RandomWins(Mode::Random, kRounds);
    const std::vector<int> bars = RandomWins(Mode::RandomBars, kRounds);
    ASSERT_EQ(keys.size(), static_cast<std::size_t>(kLevels));
    EXPECT_GE(keys.front(), kRounds / 2) << "Level 1 is too hard for random keys";
    EXPECT_LE(keys.back(), kRounds / 20) << "Level 10 is too easy for random keys";
    int breathers = 0;
    for (int l = 1; l < kLevels; ++l) breathers += keys[l] > keys[l - 1];
    EXPECT_LE(breathers, 1) << "random keys find more than one level easier than the one before";
    for (int l = 0; l < kLevels; ++l)
        EXPECT_GE(bars[l], keys[l] - kNoise) << "bar taps make Level " << l + 1 << " harder: " << bars[l] << " wins of "
                                             << kRounds << " against " << keys[l] << " with keys alone";
}

}  // namespace
}  // namespace sf::test
