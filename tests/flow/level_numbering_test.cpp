// One level numbering, as a player meets it: a fresh install (and a reset of progress) opens
// the teaching level reading "Level 1"; the number on the selector's button is the one on the
// home, win and lose panels; past the last level every win counts on; the first win of the last
// level has its "all levels done" moment.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "flow/level_manager.hpp"
#include "flow/pref_keys.hpp"
#include "platform/core/game_object.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/scene/ui.hpp"
#include "support/level_run.hpp"

namespace sf::test {
namespace {

void Steps(LevelRun& run, int n) {
    for (int i = 0; i < n; ++i) run.Step();
}
bool Active(LevelRun& run, const char* id) {
    GameObject* o = run.Find(id);
    return o && o->activeInHierarchy();
}
// A touch on a UI element as a player makes it, then a few frames for what it opens.
void Tap(LevelRun& run, const char* id) {
    ASSERT_TRUE(Active(run, id)) << id << " is not on the screen";
    run.TapDown(id);
    run.Step();
    run.TapUp(id);
    Steps(run, 3);
}
// A developer's finish key: the shown level's finish stores its number and the round is won.
void PressFinishKey(LevelRun& run) {
    run.Key(Key::K, true);
    run.Step();
    run.Key(Key::K, false);
    run.Step();
}
std::string Label(LevelRun& run, const char* id) {
    GameObject* o = run.Find(id);
    Text* t = o ? o->GetComponent<Text>() : nullptr;
    return t ? t->GetText() : "(no label " + std::string(id) + ")";
}
// The map root shown, by its content id ("level3"); entries 0 and 1 share one.
std::string ShownRoot(LevelRun& run) {
    auto* levels = run.rt.world().FindComponent<LevelManager>();
    if (!levels) return "(no level manager)";
    std::string shown;
    for (const Ref<Transform>& root : levels->levelList)
        if (root->gameObject().activeSelf()) {
            const std::string id = root->gameObject().contentId();
            if (!shown.empty() && shown != id) return "several";
            shown = id;
        }
    return shown;
}

// The maps whose objects the level scene holds, by their roots' ids ("level3"), in scene order:
// a level scene builds only the map it shows.
std::string BuiltMaps(LevelRun& run) {
    std::vector<std::string> maps;
    for (const auto& o : run.rt.world().objects()) {
        const std::string& id = o->contentId();
        const std::size_t slash = id.find('/');
        const bool inMap = id.rfind("level", 0) == 0 && slash != std::string::npos && slash > 5 &&
                           id.find_first_not_of("0123456789", 5) == slash;
        if (!o->IsAlive() || !inMap) continue;
        if (std::find(maps.begin(), maps.end(), id.substr(0, slash)) == maps.end()) maps.push_back(id.substr(0, slash));
    }
    std::string built;
    for (const std::string& m : maps) built += (built.empty() ? "" : " ") + m;
    return built;
}

TEST(LevelNumbering, AFreshInstallMeetsTheTeachingLevelAsLevelOne) {
    LevelRun run;
    std::string error;
    ASSERT_TRUE(run.Start(7, &error)) << error;
    // Nothing stored, as on a fresh install: the start-up scene opens what a first run opens.
    run.store.Remove(PrefKeys::LEVEL);
    ASSERT_TRUE(run.rt.LoadScene(0, &error)) << error;
    Steps(run, 2);
    EXPECT_EQ(run.rt.ActiveBuildIndex(), 2);
    EXPECT_EQ(ShownRoot(run), "level1");
    EXPECT_EQ(Label(run, "levelNumber"), "1");
    EXPECT_TRUE(Active(run, "holdHint")) << "the teaching level teaches";
    EXPECT_EQ(run.rt.world().FindComponent<LevelManager>()->ShownNumber(), 1);
}

// The selector's button, the home panel it opens, the win panel and the lose panel all read the
// same number, the saved one.
TEST(LevelNumbering, TheSelectorHomeWinAndLosePanelsShowOneNumber) {
    struct Case {
        const char* button;
        int nextPages;
        int number;
        const char* root;
    };
    for (Case c : {Case{"Level 1", 0, 1, "level1"}, Case{"Level 4", 0, 4, "level4"},
                   Case{"Level 10", 1, 10, "level10"}}) {
        SCOPED_TRACE(c.button);
        LevelRun run;
        run.rt.SetDeveloperMode(true);  // for the finish key
        std::string error;
        ASSERT_TRUE(run.Start(1, &error)) << error;
        Tap(run, "levelSelect/levelsButton");
        for (int i = 0; i < c.nextPages; ++i) Tap(run, "levelSelect/nextPage");
        GameObject* button = run.rt.world().FindObjectByName(c.button);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->activeInHierarchy());
        EXPECT_EQ(button->GetComponentInChildren<Text>()->GetText(), c.button);
        button->GetComponent<Button>()->onClick.Raise();
        Steps(run, 3);
        const std::string number = std::to_string(c.number);
        EXPECT_EQ(run.SavedLevel(), c.number);
        EXPECT_EQ(ShownRoot(run), c.root);
        EXPECT_EQ(BuiltMaps(run), c.root);
        EXPECT_EQ(Label(run, "levelNumber"), number);
        EXPECT_EQ(Label(run, "loseLevel"), "Level " + number);
        Tap(run, "tapSurface");
        PressFinishKey(run);
        EXPECT_TRUE(Active(run, "winPanel"));
        EXPECT_EQ(Label(run, "winLevel"), number);
        EXPECT_EQ(run.SavedLevel(), c.number + 1);
    }
}

// Past the last level the levels come round from Level 1 while the number on every panel, the
// saved number and analytics count on: three wins in a row after Level 10 give 11, 12, 13.
TEST(LevelNumbering, WinningPastTheEndKeepsCountingUpOverThreeWinsInARow) {
    LevelRun run;
    run.rt.SetDeveloperMode(true);
    std::string error;
    ASSERT_TRUE(run.Start(10, &error)) << error;
    EXPECT_EQ(ShownRoot(run), "level10");
    Tap(run, "tapSurface");
    PressFinishKey(run);
    ASSERT_EQ(run.SavedLevel(), 11);
    EXPECT_TRUE(Active(run, "allLevelsDone")) << "Level 10 won: the moment of all levels done";
    Steps(run, 60 * 4);
    EXPECT_FALSE(Active(run, "allLevelsDone")) << "a short moment";
    Tap(run, "nextButton");

    struct Step {
        int shown;
        const char* root;
    };
    for (Step s : {Step{11, "level1"}, Step{12, "level2"}, Step{13, "level3"}}) {
        SCOPED_TRACE(s.shown);
        const std::string number = std::to_string(s.shown);
        EXPECT_EQ(run.SavedLevel(), s.shown);
        EXPECT_EQ(ShownRoot(run), s.root);
        EXPECT_EQ(BuiltMaps(run), s.root);
        EXPECT_EQ(Label(run, "levelNumber"), number);
        EXPECT_EQ(Label(run, "loseLevel"), "Level " + number);
        EXPECT_FALSE(run.Find("holdHint")->activeSelf()) << "no teaching past the end";
        const std::size_t before = run.analytics.events.size();
        Tap(run, "tapSurface");
        PressFinishKey(run);
        EXPECT_EQ(run.SavedLevel(), s.shown + 1) << "a win past the end stores the next number";
        EXPECT_TRUE(Active(run, "winPanel"));
        EXPECT_EQ(Label(run, "winLevel"), number);
        EXPECT_FALSE(Active(run, "allLevelsDone")) << "only the last level of the table has it";
        ASSERT_EQ(run.analytics.events.size(), before + 2);
        EXPECT_EQ(run.analytics.events[before].p1, "Started Level: " + number);
        EXPECT_EQ(run.analytics.events[before + 1].p1, "Completed Level: " + std::to_string(s.shown + 1));
        Tap(run, "nextButton");
    }
    EXPECT_EQ(Label(run, "levelNumber"), "14");
}

// The real finish, not the developer key: Level 11 is Level 1's geometry, and its finish, which
// stores 2 in Level 1, stores 12 there.
TEST(LevelNumbering, PastTheEndTheFinishItselfStoresTheNextNumber) {
    LevelRun run;
    std::string error;
    ASSERT_TRUE(run.script.Load(std::string(SF_TEST_DATA_DIR) + "/routes/level1.json", &error)) << error;
    ASSERT_TRUE(run.Start(11, &error)) << error;
    while (run.won == 0 && run.lost == 0 && run.frame < 60 * 60) run.Step();
    ASSERT_EQ(run.won, 1) << "Level 1's route does not win Level 11";
    Steps(run, 120);  // the finish's scheduled store has run
    EXPECT_EQ(run.SavedLevel(), 12);
    EXPECT_EQ(Label(run, "winLevel"), "11");
}

}  // namespace
}  // namespace sf::test
