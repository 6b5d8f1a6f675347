// Which build index each scene load of the game opens, over the shipped content.
#include <gtest/gtest.h>

#include "flow/game_play_manager.hpp"
#include "flow/level_loader.hpp"
#include "flow/save_data.hpp"
#include "platform/core/world.hpp"
#include "platform/runtime/prefs.hpp"
#include "flow/pref_keys.hpp"
#include "support/game_fixture.hpp"

namespace sf::test {
namespace {

class SceneNumberingTest : public ::testing::Test, public GameFixture {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(rt.OpenContent(SF_CONTENT_DIR, &error)) << error;
    }
    int SavedLevel() { return Prefs::GetInt(PrefKeys::LEVEL, 1); }
};

TEST_F(SceneNumberingTest, StartUpOpensTheSceneOfTheSavedLevel) {
    struct Case { int savedLevel; int expectedIndex; };
    // Past the last level scene (build index 11, Level 10) the last one opens (it shows the
    // levels round again); below level 0 the first level scene opens. The one numbering added a
    // level scene: saved 10 opens index 11 where it opened 10.
    for (Case c : {Case{1, 2}, Case{0, 1}, Case{5, 6}, Case{9, 10}, Case{10, 11}, Case{11, 11}, Case{25, 11},
                   Case{-3, 1}}) {
        Prefs::SetInt(PrefKeys::LEVEL, c.savedLevel);
        std::string error;
        ASSERT_TRUE(rt.LoadScene(0, &error)) << error;
        Frames(2);
        EXPECT_EQ(rt.ActiveBuildIndex(), c.expectedIndex) << "saved level " << c.savedLevel;
        // A negative number names no level: the start-up mends it to 0, which opens the same.
        EXPECT_EQ(SavedLevel(), c.savedLevel < 0 ? 0 : c.savedLevel);
    }
}

TEST_F(SceneNumberingTest, NothingSavedOpensTheDefaultLevelOne) {
    std::string error;
    ASSERT_TRUE(rt.LoadScene(0, &error)) << error;
    Frames(2);
    EXPECT_EQ(rt.ActiveBuildIndex(), 2);
}

TEST_F(SceneNumberingTest, LoadSpecificLevelStoresOneLessAndOpensThatIndex) {
    std::string error;
    ASSERT_TRUE(rt.LoadScene(0, &error)) << error;
    ASSERT_TRUE(LevelLoader::Instance);
    LevelLoader::Instance->LoadSpecificLevel(4);
    Frames(2);
    EXPECT_EQ(rt.ActiveBuildIndex(), 4);
    EXPECT_EQ(SavedLevel(), 3);
}

TEST_F(SceneNumberingTest, LoadNextLevelOpensIndexTwoWhateverTheSavedLevel) {
    Prefs::SetInt(PrefKeys::LEVEL, 7);
    std::string error;
    ASSERT_TRUE(rt.LoadScene(8, &error)) << error;
    auto* gate = rt.world().FindComponent<GamePlayManager>();
    ASSERT_NE(gate, nullptr);
    gate->LoadNextLevel();
    Frames(2);
    EXPECT_EQ(rt.ActiveBuildIndex(), 2);
    EXPECT_EQ(SavedLevel(), 7);
}

}  // namespace
}  // namespace sf::test
