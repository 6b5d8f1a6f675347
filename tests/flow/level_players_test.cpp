// The players of the level meter that look ahead: what the skilled player counts as progress,
// and that the rounds both find are rounds of the game, won again when played again.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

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

// The players try what comes next from a held moment in a copy of the held round; a try must end
// exactly where its whole plan ends when played from the level's start in a fresh run. The cases
// hold rounds at different moments, go back to an earlier one (the held round starts again), try
// a plan that changes a frame before the held moment (played from the start, as a random
// continuation's taps may) and end won, lost and still going.
TEST(HeldRound, ATryEndsWhereItsPlanEndsInAFreshRun) {
    std::string error;
    const SearchOutcome won = GreedyPlay(1, &error);
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_STREQ(won.result, "won");
    auto randomPlan = [](std::uint32_t seed, std::size_t frames) {
        std::mt19937 rng(seed);
        Plan plan;
        RandomContinuation(rng, frames, plan);
        return plan;
    };
    const Plan late = randomPlan(7, 900);
    Plan tapped = late;
    tapped[300] ^= kTapBoost;
    const struct {
        const char* what;
        int level;
        Plan plan;
        std::size_t held;    // frames of a plan the round is held at before the try
        const Plan* heldOn;  // that plan, when it is not the one tried
    } cases[] = {
        {"a won round held at its start", 1, won.plan, 0, nullptr},
        {"a won round held halfway", 1, won.plan, won.plan.size() / 2, nullptr},
        {"a round held late, still going at the end of its plan", 4, late, 600, nullptr},
        {"the same level held earlier again", 4, late, 120, nullptr},
        {"a plan that taps a bar before the held moment", 4, tapped, 600, &late},
        {"held again after that", 4, late, 450, nullptr},
        {"a long random round", 6, randomPlan(3, 3000), 1500, nullptr},
        {"a plan longer than the round", 2, randomPlan(5, 4000), 100, nullptr},
    };
    std::vector<PlanEnd> tried;
    {
        std::unique_ptr<HeldRound> held;
        for (const auto& c : cases) {
            if (!held || c.level != cases[tried.size() - 1].level) {
                held.reset();  // one run at a time in a process
                held = std::make_unique<HeldRound>(c.level);
            }
            const Plan& on = c.heldOn ? *c.heldOn : c.plan;
            ASSERT_TRUE(held->Hold(Plan(on.begin(), on.begin() + static_cast<std::ptrdiff_t>(c.held)), &error)) << error;
            tried.push_back(held->Try(c.plan, &error));
            ASSERT_TRUE(error.empty()) << c.what << ": " << error;
        }
    }
    std::set<std::string> results;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        LevelRun run;
        const PlanEnd fresh = PlayPlan(run, cases[i].level, cases[i].plan, cases[i].plan.size(), &error);
        ASSERT_TRUE(error.empty()) << error;
        EXPECT_STREQ(tried[i].result, fresh.result) << cases[i].what;
        EXPECT_EQ(tried[i].frames, fresh.frames) << cases[i].what;
        EXPECT_EQ(tried[i].body.x, fresh.body.x) << cases[i].what;
        EXPECT_EQ(tried[i].body.y, fresh.body.y) << cases[i].what;
        results.insert(fresh.result);
    }
    EXPECT_EQ(results, (std::set<std::string>{"won", "lost", "none"})) << "the cases end every way a round can";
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
