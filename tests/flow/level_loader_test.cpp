// The start-up loader: which build index a saved level opens when test levels follow the level
// scenes, the full range of the saved number, and the loader living on into the level scenes.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "flow/level_loader.hpp"
#include "flow/pref_keys.hpp"
#include "platform/content/content.hpp"
#include "platform/runtime/prefs.hpp"
#include "platform/core/world.hpp"
#include "support/game_fixture.hpp"
#include "temp_content.hpp"

namespace sf::test {
namespace {

// A build of the start-up scene, `levelScenes` level scenes and `testScenes` test scenes.
std::unique_ptr<TempContent> BuildOf(int levelsCount, int levelScenes, int testScenes) {
    std::vector<std::string> build = {"scenes/startup.json"};
    for (int i = 0; i < levelScenes; ++i) build.push_back("scenes/level.json");
    for (int i = 0; i < testScenes; ++i) build.push_back("scenes/test.json");
    const std::string plain = R"({"objects": [{"id": "saveData", "components": [{"type": "SaveData"}]}]})";
    return std::make_unique<TempContent>(
        build, std::map<std::string, std::string>{{"scenes/startup.json", StartUpScene(false, levelsCount)},
                                                  {"scenes/level.json", plain},
                                                  {"scenes/test.json", plain}});
}

// The build index that the start-up scene of `folder` opens for a saved level number, in a
// game of its own that ends as soon as the load is made (the level scene never starts).
int OpenedFor(const std::filesystem::path& folder, int savedLevel) {
    GameFixture game;
    std::string error;
    EXPECT_TRUE(game.rt.OpenContent(folder, &error)) << error;
    Prefs::SetInt(PrefKeys::LEVEL, savedLevel);
    EXPECT_TRUE(game.rt.LoadScene(0, &error)) << error;
    game.Frames(1);  // the loader starts; its load is carried out at the end of the frame
    // The start-up changes only a negative number, which names no level: mended to 0.
    EXPECT_EQ(Prefs::GetInt(PrefKeys::LEVEL, 1), savedLevel < 0 ? 0 : savedLevel);
    EXPECT_EQ(game.rt.SceneLoads(), 2u);
    return game.rt.ActiveBuildIndex();
}

struct ClampCase {
    int levelsCount, levelScenes, testScenes;
    int savedLevel;
    int expected;
};

TEST(LevelLoaderStart, ASavedLevelOpensALevelSceneNeverATestLevel) {
    const ClampCase cases[] = {
        // Ten levels in eleven level scenes (saved 0 and 1 both open Level 1), then three test
        // levels at build indices 12 to 14. Before the numbering changed the same build had ten
        // level scenes and the last finish stored 10.
        {10, 11, 3, 0, 1},
        {10, 11, 3, 9, 10},
        {10, 11, 3, 10, 11},
        {10, 11, 3, 11, 11},  // the last finish stores 11: the last level scene, not index 12
        {10, 11, 3, 13, 11},
        {10, 11, 3, INT_MAX, 11},  // one more than the largest number does not wrap round
        {10, 11, 3, -1, 1},
        {10, 11, 3, INT_MIN, 1},
        // A count larger than the build holds: the last scene of the build.
        {20, 4, 0, 7, 4},
        // No count set: the last scene of the build, as before there were test levels.
        {0, 4, 0, 7, 4},
        {0, 4, 0, INT_MAX, 4},
    };
    for (const ClampCase& c : cases) {
        auto content = BuildOf(c.levelsCount, c.levelScenes, c.testScenes);
        EXPECT_EQ(OpenedFor(content->path(), c.savedLevel), c.expected)
            << "levelsCount " << c.levelsCount << ", saved " << c.savedLevel;
    }
}

TEST(LevelLoaderStart, TheShippedBuildKeepsSavedLevelsOutOfTheTestLevels) {
    EXPECT_EQ(OpenedFor(SF_CONTENT_DIR, 9), 10);
    for (int saved : {10, 11, 12, INT_MAX}) {
        EXPECT_EQ(OpenedFor(SF_CONTENT_DIR, saved), 11) << saved;
    }
    ContentLibrary shipped;
    std::string error;
    ASSERT_TRUE(shipped.Open(SF_CONTENT_DIR, &error)) << error;
    EXPECT_EQ(shipped.ScenePath(11), "scenes/level.json");
    EXPECT_NE(shipped.ScenePath(12), "scenes/level.json");
}

class LevelLoaderTest : public ::testing::Test, public GameFixture {
protected:
    std::unique_ptr<TempContent> content;
    void Build(int levelsCount, int levelScenes, int testScenes) {
        content = BuildOf(levelsCount, levelScenes, testScenes);
        std::string error;
        ASSERT_TRUE(rt.OpenContent(content->path(), &error)) << error;
    }
    int OpenedFor(int savedLevel) {
        Prefs::SetInt(PrefKeys::LEVEL, savedLevel);
        std::string error;
        EXPECT_TRUE(rt.LoadScene(0, &error)) << error;
        Frames(2);
        return rt.ActiveBuildIndex();
    }
};

TEST_F(LevelLoaderTest, TheLoaderLivesOnInTheLevelScenes) {
    Build(3, 3, 0);
    EXPECT_EQ(OpenedFor(1), 2);
    ASSERT_TRUE(LevelLoader::Instance);
    LevelLoader* first = LevelLoader::Instance.Get();
    EXPECT_EQ(first->levelsCount, 3);

    // One level scene to the next: the same loader.
    first->LoadSpecificLevel(3);
    Frames(2);
    EXPECT_EQ(rt.ActiveBuildIndex(), 3);
    EXPECT_EQ(LevelLoader::Instance.Get(), first);

    // The start-up scene opened again still opens the saved level, through its own loader.
    EXPECT_EQ(OpenedFor(0), 1);
    ASSERT_TRUE(LevelLoader::Instance);
    std::vector<LevelLoader*> loaders;
    rt.world().FindComponents(loaders, true);
    EXPECT_EQ(loaders.size(), 1u);
}

TEST_F(LevelLoaderTest, ASecondLoaderOutsideTheStartUpSceneGivesWay) {
    const std::string withLoader = StartUpScene(false, 3);  // a level scene that wrongly holds one
    content = std::make_unique<TempContent>(
        std::vector<std::string>{"scenes/startup.json", "scenes/level.json", "scenes/level.json"},
        std::map<std::string, std::string>{{"scenes/startup.json", withLoader}, {"scenes/level.json", withLoader}});
    std::string error;
    ASSERT_TRUE(rt.OpenContent(content->path(), &error)) << error;
    EXPECT_EQ(OpenedFor(1), 2);
    LevelLoader* kept = LevelLoader::Instance.Get();
    Frames(3);  // the level scene's loader destroyed itself: nothing opens a scene again
    EXPECT_EQ(rt.SceneLoads(), 2u);
    EXPECT_EQ(LevelLoader::Instance.Get(), kept);
}

}  // namespace
}  // namespace sf::test
