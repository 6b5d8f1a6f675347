// What the player sees of the records in the shipped level scene: the win panel's time, best
// time, "NEW BEST!" and stars coming one by one, and the selector's buttons with stars, best
// times and locks.
#include <gtest/gtest.h>

#include <string>

#include "flow/level_records.hpp"
#include "flow/level_records_manager.hpp"
#include "platform/runtime/prefs.hpp"
#include "platform/scene/ui.hpp"
#include "support/level_run.hpp"
#include "ui/ui_records.hpp"

namespace sf::test {
namespace {

class RecordsScreens : public ::testing::Test, public LevelRun {
protected:
    GameObject* Named(const std::string& name) { return rt.world().FindObjectByName(name); }
    const std::string& Label(const char* id) { return Find(id)->GetComponent<Text>()->GetText(); }
    static bool Same(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
    // Plays saved level `saved` with a recorded route until the round is won.
    void Win(int saved, const char* route) {
        std::string error;
        ASSERT_TRUE(script.Load(route, &error)) << error;
        ASSERT_TRUE(Start(saved, &error)) << error;
        for (int i = 0; i < 1200 && won == 0 && lost == 0; ++i) Step();
        ASSERT_EQ(won, 1);
    }
    UiLevelButton& Button(int level) {
        GameObject* b = Named("Level " + std::to_string(level));
        EXPECT_NE(b, nullptr) << "Level " << level;
        return *b->GetComponent<UiLevelButton>();
    }
    int GoldStars(const UiLevelButton& b) {
        int n = 0;
        for (const Ref<Image>& star : b.stars)
            n += Same(star->color, b.earnedColor) && star->gameObject().activeInHierarchy();
        return n;
    }
    void OpenSelector() {
        Find("levelSelect/selectorPanel")->SetActive(true);
        Step();
    }
};

// A win that beats the stored best: its time, the best time (now its own), "NEW BEST!", and the
// stars turning gold one at a time after the panel opens.
TEST_F(RecordsScreens, TheWinPanelShowsTheTimeTheNewBestAndTheStarsOneByOne) {
    LevelRecords::Store(1, {9000, 0, 1});
    Win(1, SF_ROUTES_DIR "/level1.json");
    const LevelRecordsManager& records = *LevelRecordsManager::Instance;
    ASSERT_TRUE(records.RoundTimeMs());
    const std::string time = LevelRecords::TimeText(*records.RoundTimeMs());
    EXPECT_EQ(Label("winTime"), time);
    EXPECT_EQ(Label("winBest"), time);
    EXPECT_TRUE(Find("winNewBest")->activeInHierarchy());
    const UiWinRecords& panel = *Find("win")->GetComponent<UiWinRecords>();
    const int stars = records.RoundStars();
    ASSERT_GE(stars, 2) << "finished with every coin of Level 1";
    // One star more per interval, never more than the win earned.
    EXPECT_EQ(panel.StarsShown(), 0);
    int last = 0;
    for (int frame = 0; frame < 180; ++frame) {
        Step();
        EXPECT_LE(panel.StarsShown() - last, 1);
        last = panel.StarsShown();
    }
    EXPECT_EQ(panel.StarsShown(), stars);
    for (std::size_t i = 0; i < panel.stars.size(); ++i)
        EXPECT_EQ(Same(panel.stars[i]->color, panel.earnedColor), static_cast<int>(i) < stars) << "star " << i;
    EXPECT_EQ(LevelRecords::Load(1)->bestTimeMs, *records.RoundTimeMs());
}

// A slower win: the best time stays the stored one and no "NEW BEST!".
TEST_F(RecordsScreens, ASlowerWinShowsTheStoredBestWithoutNewBest) {
    LevelRecords::Store(1, {1500, 4, 3});
    Win(1, SF_ROUTES_DIR "/level1.json");
    EXPECT_EQ(Label("winBest"), "1.50 s");
    EXPECT_NE(Label("winTime"), "1.50 s");
    EXPECT_FALSE(Find("winNewBest")->activeInHierarchy());
    EXPECT_EQ(LevelRecords::Load(1), (LevelRecord{1500, 4, 3}));
}

// Level 2 won with two stars, Level 3 reached: Levels 1 to 3 open, 4 to 10 locked, until
// developer mode opens them all.
TEST_F(RecordsScreens, TheSelectorShowsStarsBestTimesAndLocks) {
    LevelRecords::Store(2, {65200, 3, 2});
    Prefs::SetInt(LevelRecords::ReachedKey(), 3);
    std::string error;
    ASSERT_TRUE(Start(1, &error)) << error;
    OpenSelector();
    EXPECT_FALSE(Button(1).Locked());
    EXPECT_EQ(GoldStars(Button(1)), 0);
    EXPECT_EQ(Button(1).bestText->GetText(), "-");
    EXPECT_FALSE(Button(2).Locked());
    EXPECT_EQ(GoldStars(Button(2)), 2);
    EXPECT_EQ(Button(2).bestText->GetText(), "1:05.20");
    EXPECT_FALSE(Button(3).Locked());
    for (int level = 4; level <= 10; ++level) {
        SCOPED_TRACE(level);
        UiLevelButton& b = Button(level);
        EXPECT_TRUE(b.Locked());
        EXPECT_TRUE(b.lockMark->activeSelf());
        EXPECT_FALSE(b.bestText->gameObject().activeSelf());
        EXPECT_FALSE(b.button->interactable);
        // Its label still says which level it is.
        EXPECT_EQ(b.label->GetText(), "Level " + std::to_string(level));
    }
    // A tap on a locked button leaves the scene and the saved level as they are.
    Button(4).button->PointerClick(PointerEvent{});
    Step();
    Step();
    EXPECT_EQ(SavedLevel(), 1);
    EXPECT_EQ(rt.ActiveBuildIndex(), 2);
}

TEST_F(RecordsScreens, InDeveloperModeEveryLevelIsOpen) {
    rt.SetDeveloperMode(true);
    std::string error;
    ASSERT_TRUE(Start(1, &error)) << error;
    OpenSelector();
    for (int level = 1; level <= 10; ++level) EXPECT_FALSE(Button(level).Locked()) << level;
}

// Past the last level the levels come round again: Level 12 plays Level 2's map and keeps its
// record there, so the selector's Level 2 shows it; every level is open.
TEST_F(RecordsScreens, ALapPastTheEndKeepsItsRecordUnderTheMapItPlays) {
    std::string error;
    ASSERT_TRUE(Start(12, &error)) << error;
    EXPECT_EQ(LevelRecordsManager::Instance->RecordLevel(), 2);
    OpenSelector();
    for (int level = 1; level <= 10; ++level) EXPECT_FALSE(Button(level).Locked()) << level;
}

}  // namespace
}  // namespace sf::test
