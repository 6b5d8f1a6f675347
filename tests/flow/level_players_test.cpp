// The players of the level meter that look ahead: what the skilled player counts as progress,
// and that the rounds both find are rounds of the game, won again when played again.
#include <gtest/gtest.h>

#include <string>

#include "support/search_play.hpp"

namespace sf::test {
namespace {

// A path that goes right, up a wall and back left over where it started: a player on its last leg
// is far along it although it is nearer the start than the first corner as the crow flies.
TEST(PathMeter, ProgressIsHowFarAlongThePathNotHowNearTheEnd) {
    PathMeter path;
    path.Set({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    EXPECT_FLOAT_EQ(path.Length(), 30);
    const struct {
        const char* where;
        Vector3 body;
        float progress;
    } cases[] = {
        {"on the first leg, above it", {4, 1, 0}, 4},
        {"before the start", {-5, 0.5f, 0}, 0},
        {"beside the wall", {11, 6, 0}, 16},
        {"on the last leg, over the start", {1, 9, 0}, 29},
        {"past the end", {-4, 11, 0}, 30},
    };
    for (const auto& c : cases) EXPECT_NEAR(path.Progress(c.body), c.progress, 1e-4) << c.where;
}

// Each level's path (the map's, or the straight line of a map without one) leads from where the
// body starts to the finish, so progress along it is progress toward the goal.
TEST(PathMeter, EveryShippedLevelsPathRunsFromTheStartToTheFinish) {
    for (int level = 1; level <= 10; ++level) {
        LevelRun run;
        std::string error;
        PathMeter path;
        PlayPlan(run, level, {}, 0, &error, &path);
        ASSERT_TRUE(error.empty()) << error;
        EndGame* finish = run.rt.world().FindComponent<EndGame>();
        ASSERT_NE(finish, nullptr);
        const Vector3 start = run.Player().transform().position(), goal = finish->transform().position();
        EXPECT_NEAR(path.Progress(start), 0, 1.5f) << "level " << level;
        EXPECT_NEAR(path.Progress(goal), path.Length(), 1.5f) << "level " << level;
        EXPECT_GT(path.Length(), 5) << "level " << level;
    }
}

// The search relies on a plan playing the same round every time; the route finder records what
// it finds.
TEST(LevelPlayers, TheRoundsTheyWinAreWonAgainWhenPlayedAgain) {
    std::string error;
    const SearchOutcome skilled = SkilledPlay(1, 0, &error);
    ASSERT_TRUE(error.empty()) << error;
    const SearchOutcome greedy = GreedyPlay(1, &error);
    ASSERT_TRUE(error.empty()) << error;
    for (const SearchOutcome* o : {&skilled, &greedy}) {
        ASSERT_STREQ(o->result, "won");
        EXPECT_GT(o->triesToWin, 0);
        EXPECT_LE(o->triesToWin, o->tries);
        LevelRun run;
        const PlanEnd again = PlayPlan(run, 1, o->plan, o->plan.size(), &error);
        EXPECT_STREQ(again.result, "won");
        EXPECT_DOUBLE_EQ(PlanSeconds(again.frames), o->seconds);
    }
}

}  // namespace
}  // namespace sf::test
