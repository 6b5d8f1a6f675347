// Saved level numbers at the ends of the 32-bit range: the start-up scene adds one to the saved
// number to find the level scene, and that sum must neither wrap nor be undefined (the sanitizer
// build aborts on signed overflow). The highest number opens the last level scene, which shows
// the entry that number comes round to (entries 1 to 10 go round) and reads "2147483647"; its
// finish stores the same number again rather than one that wrapped. The lowest opens the first
// level scene.
#include <gtest/gtest.h>

#include <climits>

#include "flow/end_game.hpp"
#include "flow/level_loader.hpp"
#include "flow/level_manager.hpp"
#include "flow/pref_keys.hpp"
#include "flow/save_data.hpp"
#include "platform/core/game_object.hpp"
#include "platform/runtime/prefs.hpp"
#include "platform/core/world.hpp"
#include "support/game_fixture.hpp"

namespace sf::test {
namespace {

class LevelNumberLimits : public ::testing::Test, public GameFixture {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(rt.OpenContent(SF_CONTENT_DIR, &error)) << error;
    }
    // The level root that the level scene's manager switched on, as its index in the list.
    int ShownEntry() {
        auto* levels = rt.world().FindComponent<LevelManager>(true);
        if (!levels) return -2;
        for (std::size_t i = 0; i < levels->levelList.size(); ++i)
            if (levels->levelList[i]->gameObject().activeSelf()) return static_cast<int>(i);
        return -1;
    }
};

TEST_F(LevelNumberLimits, TheHighestSavedLevelOpensTheLastLevelSceneAndShowsARealLevel) {
    Prefs::SetInt(PrefKeys::LEVEL, INT_MAX);
    std::string error;
    ASSERT_TRUE(rt.LoadScene(0, &error)) << error;
    ASSERT_TRUE(LevelLoader::Instance);
    const int levels = LevelLoader::Instance->levelsCount;
    ASSERT_GT(levels, 0);
    Frames(3);
    EXPECT_EQ(rt.ActiveBuildIndex(), levels + 1) << "the last level scene (Level " << levels << ")";
    EXPECT_EQ(ShownEntry(), 1 + (INT_MAX - 1) % levels);
    auto* manager = rt.world().FindComponent<LevelManager>(true);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->ShownNumber(), INT_MAX);
    auto* finish = manager->levelList[ShownEntry()]->gameObject().GetComponentInChildren<EndGame>(true);
    ASSERT_NE(finish, nullptr);
    EXPECT_EQ(finish->levelId, INT_MAX);
    EXPECT_EQ(rt.FailedSceneLoads(), 0u) << rt.FirstSceneLoadError();
    EXPECT_EQ(Prefs::GetInt(PrefKeys::LEVEL, 1), INT_MAX) << "opening it changes nothing saved";
}

TEST_F(LevelNumberLimits, TheLowestSavedLevelOpensTheFirstLevelScene) {
    Prefs::SetInt(PrefKeys::LEVEL, INT_MIN);
    std::string error;
    ASSERT_TRUE(rt.LoadScene(0, &error)) << error;
    Frames(3);
    EXPECT_EQ(rt.ActiveBuildIndex(), 1);
    EXPECT_EQ(ShownEntry(), 0);
    EXPECT_EQ(rt.FailedSceneLoads(), 0u) << rt.FirstSceneLoadError();
    EXPECT_EQ(Prefs::GetInt(PrefKeys::LEVEL, 1), 0) << "mended to the number that opens the same level";
}

TEST_F(LevelNumberLimits, StoringTheLowestSceneIndexKeepsTheLowestLevel) {
    std::string error;
    ASSERT_TRUE(rt.LoadScene(0, &error)) << error;
    ASSERT_TRUE(SaveData::Instance);
    SaveData::Instance->SetManualLevel(INT_MIN);
    EXPECT_EQ(SaveData::Instance->GetLevel(), INT_MIN);
    SaveData::Instance->SetManualLevel(INT_MAX);
    EXPECT_EQ(SaveData::Instance->GetLevel(), INT_MAX - 1);
}

}  // namespace
}  // namespace sf::test
