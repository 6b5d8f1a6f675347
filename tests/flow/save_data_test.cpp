/*
 * Checks how the saved level and the settings are written, defaulted, mended and kept across a
 * restart. Most tests share a fixture that adds one SaveData to a fresh world and go through its
 * getters and setters. The last two build their own worlds, because they must prepare the store
 * before SaveData is set up.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "flow/save_data.hpp"
#include "support/game_fixture.hpp"

namespace sf::test {
namespace {

class SaveDataTest : public ::testing::Test, public GameFixture {
protected:
    SaveData* save = nullptr;
    void SetUp() override { save = Add<SaveData>("save"); }
};

TEST_F(SaveDataTest, AnEmptyStoreReadsTheDefaults) {
    // A missing level reads as 1, while a missing setting reads as 0.
    EXPECT_EQ(save->GetLevel(), 1);
    EXPECT_EQ(save->GetSettingState(PrefKeys::Setting::Sound), 0);
    EXPECT_EQ(save->GetSettingState(PrefKeys::Setting::Vibration), 0);
}

// The stored value is the index less one, so 5 gives 4 and -3 gives -4. A negative result reads
// back as it is, because mending happens only at a set-up.
TEST_F(SaveDataTest, ManualLevelStoresOneLessWithoutClamping) {
    const std::pair<int, int> cases[] = {{1, 0}, {0, -1}, {5, 4}, {-3, -4}};
    for (auto [index, stored] : cases) {
        save->SetManualLevel(index);
        EXPECT_EQ(save->GetLevel(), stored) << "index " << index;
    }
    // A finished level is stored as given, without the subtraction.
    save->SaveLevelFinished(123456);
    EXPECT_EQ(save->GetLevel(), 123456);
}

TEST_F(SaveDataTest, SettingsAreIndependentOfEachOtherAndOfTheLevel) {
    save->SaveLevelFinished(3);
    save->SaveSettingState(PrefKeys::Setting::Sound, 1);
    EXPECT_EQ(save->GetSettingState(PrefKeys::Setting::Vibration), 0);
    EXPECT_EQ(save->GetLevel(), 3);
    save->SaveSettingState(PrefKeys::Setting::Vibration, 1);
    EXPECT_EQ(save->GetSettingState(PrefKeys::Setting::Sound), 1);
    // Writing again replaces the old value, and a number other than 0 or 1 is kept too.
    save->SaveSettingState(PrefKeys::Setting::Sound, 2);
    EXPECT_EQ(save->GetSettingState(PrefKeys::Setting::Sound), 2);
}

TEST_F(SaveDataTest, TheSettingKeysDifferFromEachOtherAndFromTheLevel) {
    const auto& d = PrefKeys::SettingPrefDictionary();
    EXPECT_EQ(d.size(), 2u);
    EXPECT_NE(PrefKeys::VIBRATION_STATE, PrefKeys::SOUND_STATE);
    EXPECT_NE(PrefKeys::VIBRATION_STATE, PrefKeys::LEVEL);
    EXPECT_NE(PrefKeys::SOUND_STATE, PrefKeys::LEVEL);
    EXPECT_EQ(PrefKeys::GetSettingPrefKey(PrefKeys::Setting::Joystick), "");
    save->SaveSettingState(PrefKeys::Setting::Joystick, 1);  // not stored: ignored with a warning
    // Reads 0, not the 1 just passed in.
    EXPECT_EQ(save->GetSettingState(PrefKeys::Setting::Joystick), 0);
}

TEST_F(SaveDataTest, ASecondSaveDataDestroysItsOwnObject) {
    GameObject* second = rt.world().CreateObject("second");
    second->AddComponent<SaveData>();
    EXPECT_FALSE(second->IsAlive());
    // The first instance stays registered, so callers keep the same save data.
    EXPECT_EQ(SaveData::Instance.Get(), save);
}

// A saved level an older version left behind: a negative one names no level and is mended, at
// the next set-up, to 0 (which opens Level 1, as the negative one did); every other is kept,
// those past the last level too.
TEST(SaveDataMending, ASavedLevelThatNamesNoLevelIsMendedAtSetUp) {
    // The lowest int is written as a subtraction because 2147483648 by itself does not fit an int.
    const std::pair<int, int> cases[] = {{-1, 0}, {-2147483647 - 1, 0}, {0, 0}, {1, 1}, {10, 10}, {11, 11},
                                         {2147483647, 2147483647}};
    for (auto [stored, mended] : cases) {
        GameFixture game;
        // The value must be in the store before SaveData is added, since adding it is what mends
        // the level; each row therefore gets its own world.
        game.store.Set(PrefKeys::LEVEL, stored);
        SaveData* save = game.Add<SaveData>("save");
        EXPECT_EQ(save->GetLevel(), mended) << "stored " << stored;
    }
}

TEST(SaveDataOnDisk, TheLevelSurvivesARestart) {
    namespace fs = std::filesystem;
    // The process id keeps test programs running at the same time out of each other's folder, and
    // the removal clears a database left by an earlier run that had the same id.
    fs::path dir = fs::temp_directory_path() / ("springfoot-save-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    {
        GameFixture f;
        auto store = SqliteKeyValueStore::Open(dir / "progress.db");
        f.rt.SetStore(store.get());
        f.Add<SaveData>("save")->SaveLevelFinished(5);
    }
    {
        // The first world and its store ended with their block, so the 5 has to come from the
        // file.
        GameFixture f;
        auto store = SqliteKeyValueStore::Open(dir / "progress.db");
        f.rt.SetStore(store.get());
        EXPECT_EQ(f.Add<SaveData>("save")->GetLevel(), 5);
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace sf::test
