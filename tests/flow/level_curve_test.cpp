// The looking-ahead players of the level meter (support/search_play.hpp) on the shipped levels,
// with fixed seeds; a program of its own because it plays for minutes (scripts/levels measures
// the same with more searches):
// - the skilled player wins every level more often than it loses it, needs more tries for each
//   level than for the one before but for one breather (a level won in a tenth fewer tries than
//   the one before, or less: the noise of three searches), and takes 20 to 60 s of game time to
//   win from Level 3 on (the first two levels teach turning and are short enough for random keys
//   to win them);
// - the greedy player, who heads straight for the finish, wins at least three of Levels 3 to 10:
//   the way to the finish is not hidden behind a trick.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "support/in_children.hpp"
#include "support/search_play.hpp"

namespace sf::test {
namespace {

constexpr int kLevels = 10;
constexpr int kJobs = 8;

struct Search {
    std::string result;
    double seconds = 0;
    int triesToWin = -1;
};

TEST(LevelCurve, TheSkilledPlayerWinsEveryLevelAndNeedsMoreTriesLevelByLevel) {
    constexpr int kSeeds = 3;
    const std::vector<std::string> lines = InChildren(kLevels * kSeeds, kJobs, [](int i) {
        std::string error;
        const SearchOutcome o = SkilledPlay(i / kSeeds + 1, static_cast<std::uint32_t>(i % kSeeds), &error);
        if (!error.empty()) return "error " + error;
        return std::string(o.result) + " " + std::to_string(o.seconds) + " " + std::to_string(o.triesToWin);
    });
    std::vector<int> median;  // a search that did not win counts as needing more tries than any that did
    for (int l = 0; l < kLevels; ++l) {
        std::vector<Search> s;
        int won = 0, lost = 0;
        for (int k = 0; k < kSeeds; ++k) {
            std::istringstream in(lines[static_cast<std::size_t>(l * kSeeds + k)]);
            Search r;
            in >> r.result >> r.seconds >> r.triesToWin;
            ASSERT_TRUE(r.result == "won" || r.result == "lost" || r.result == "none")
                << "Level " << l + 1 << ": " << lines[static_cast<std::size_t>(l * kSeeds + k)];
            won += r.result == "won";
            lost += r.result == "lost";
            if (r.result == "won" && l >= 2) {
                EXPECT_GE(r.seconds, 20) << "Level " << l + 1 << " is over too soon for a skilled player";
                EXPECT_LE(r.seconds, 60) << "Level " << l + 1 << " takes a skilled player too long";
            }
            s.push_back(r);
        }
        EXPECT_GT(won, lost) << "the skilled player loses Level " << l + 1 << " more often than it wins it";
        std::vector<int> tries;
        for (const Search& r : s) tries.push_back(r.triesToWin < 0 ? 1 << 30 : r.triesToWin);
        std::sort(tries.begin(), tries.end());
        median.push_back(tries[kSeeds / 2]);
    }
    // Three searches are a small sample. Measured against eight searches per level (scripts/levels),
    // the median of these three seeds lies within 4 % of the median of eight on six levels (Level
    // 3: 703 tries against 677, Level 4: 807 against 779, Level 6: 1041 against 1002) and 5 to 80 %
    // from it on the other four (Level 7: 1067 against 1015, Level 9: 844 against 651). A drop of
    // less than a tenth is within that noise and is no breather: Levels 4 and 5 need 807 and 781
    // tries here and 779 and 781 with eight searches, a tie. A drop of a tenth or more counts.
    int breathers = 0;
    for (int l = 1; l < kLevels; ++l) breathers += median[l] < 0.9 * median[l - 1];
    std::string shown;
    for (int t : median) shown += " " + std::to_string(t);
    RecordProperty("triesByLevel", shown);
    EXPECT_LE(breathers, 1) << "the skilled player learns more than one level faster than the one before; tries:" << shown;
}

TEST(LevelCurve, APlayerWhoHeadsStraightForTheFinishWinsAtLeastThreeOfLevelsThreeToTen) {
    const std::vector<std::string> lines = InChildren(kLevels - 2, kJobs, [](int i) {
        std::string error;
        const SearchOutcome o = GreedyPlay(i + 3, &error);
        return error.empty() ? std::string(o.result) : "error " + error;
    });
    int won = 0;
    std::string said;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        won += lines[i] == "won";
        said += " Level " + std::to_string(i + 3) + ": " + lines[i] + ";";
    }
    EXPECT_GE(won, 3) << said;
}

}  // namespace
}  // namespace sf::test
