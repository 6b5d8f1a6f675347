// Every shipped level can be finished: a recorded route (tests/flow/data/routes, written by
// route_finder) plays it from the first tap to the finish.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/text.hpp"
#include "platform/scene/ui.hpp"
#include "player/value_assets.hpp"
#include "support/level_run.hpp"

namespace sf::test {
namespace {

class LevelRouteTest : public ::testing::TestWithParam<int> {};

std::string Label(LevelRun& run, const char* id) {
    GameObject* o = run.Find(id);
    Text* t = o ? o->GetComponent<Text>() : nullptr;
    return t ? t->GetText() : "(no label " + std::string(id) + ")";
}

TEST_P(LevelRouteTest, TheRouteReachesTheFinishAndTheRoundIsWonOnce) {
    const int level = GetParam();
    LevelRun run;
    std::string error;
    const std::string route = std::string(SF_TEST_DATA_DIR) + "/routes/level" + std::to_string(level) + ".json";
    ASSERT_TRUE(run.script.Load(route, &error)) << error;
    ASSERT_TRUE(run.Start(level, &error)) << error;
    while (run.won == 0 && run.frame < 60 * 60) run.Step();
    ASSERT_EQ(run.won, 1) << "level " << level << " not finished after " << run.frame << " frames";
    for (int i = 0; i < 120; ++i) run.Step();  // nothing ends it a second time
    EXPECT_EQ(run.won, 1);
    EXPECT_EQ(run.lost, 0);

    EXPECT_EQ(run.SavedLevel(), level + 1);
    ASSERT_EQ(run.analytics.events.size(), 2u);
    EXPECT_EQ(run.analytics.events[0],
              (RecordedProgression{ProgressionStatus::Start, "Started Level: " + std::to_string(level), "", false}));
    EXPECT_EQ(run.analytics.events[1], (RecordedProgression{ProgressionStatus::Complete,
                                                            "Completed Level: " + std::to_string(level + 1), "Won", true}));

    std::string ignored;
    auto* jumps = dynamic_cast<JumpsCount*>(run.rt.content().GetAsset("jumpsCount", &ignored));
    auto* score = dynamic_cast<Score*>(run.rt.content().GetAsset("score", &ignored));
    ASSERT_TRUE(jumps && score);
    EXPECT_GT(jumps->Value(), 0);
    EXPECT_EQ(Label(run, "winBounces"), FormatGeneral(jumps->Value()));
    EXPECT_EQ(Label(run, "winScore"), FormatGeneral(score->Value()));
    EXPECT_EQ(Label(run, "winLevel"), std::to_string(level));  // the number it was played as
    EXPECT_TRUE(run.Find("winPanel")->activeSelf());

    // The win panel's button opens the next level (after the last, the first comes round again,
    // and the home panel counts on: Level 11, not Level 1 again).
    run.TapDown("nextButton");
    run.Step();
    run.TapUp("nextButton");
    for (int i = 0; i < 5; ++i) run.Step();
    const int next = level < 10 ? level + 1 : 1;
    GameObject* shownRoot = run.Find(("level" + std::to_string(next)).c_str());
    ASSERT_NE(shownRoot, nullptr);
    EXPECT_TRUE(shownRoot->activeSelf()) << "after level " << level;
    EXPECT_EQ(Label(run, "levelNumber"), std::to_string(level + 1));
    EXPECT_TRUE(run.Find("homePanel")->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, LevelRouteTest, ::testing::Range(1, 11),
                         [](const ::testing::TestParamInfo<int>& i) { return "level" + std::to_string(i.param); });

}  // namespace
}  // namespace sf::test
