// The per-level records in the store: what a win earns, how a win merges into the record, what a
// damaged or foreign record does (refused, removed, never in the way), and what a reset forgets.
#include "flow/level_records.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "flow/save_data.hpp"
#include "platform/runtime/prefs.hpp"
#include "platform/storage/storage_test_support.hpp"
#include "support/game_fixture.hpp"

namespace sf::test {
namespace {

// Gives the tests that go through Prefs or SaveData a store of their own. The star, merge and time
// text tests work on plain values and need no fixture.
class LevelRecordsTest : public ::testing::Test, public GameFixture {};

TEST(LevelRecordStars, OneForFinishingOneForParOneForEveryCoin) {
    // NaN compares false with every number, so a par of NaN must not slip through as met: with
    // coins left behind, such a win earns the finishing star alone.
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        // The time is in whole milliseconds but the par in seconds: a par of 12.5 is met at 12500
        // and missed at 12501. A par of 0 means the level has none.
        std::int32_t timeMs;
        float par;
        // Coins taken, then coins in the level. 0 of 0 counts as every coin, so a level without
        // coins still gives that star.
        int taken, inLevel;
        int stars;
    } cases[] = {
        {"finished, slow, a coin left", 30000, 20, 3, 4, 1},
        {"at par to the millisecond", 12500, 12.5f, 0, 4, 2},
        {"a millisecond over par", 12501, 12.5f, 0, 4, 1},
        {"every coin, slow", 30000, 20, 4, 4, 2},
        {"every coin and under par", 10000, 20, 4, 4, 3},
        {"no par: never the par star", 1, 0, 4, 4, 2},
        {"a par that is not a number", 1, kNaN, 0, 4, 1},
        {"a level without coins gives the coin star", 30000, 20, 0, 0, 2},
    };
    // For example, 10000 ms against a par of 20 s with 4 of 4 coins gives 1 + 1 + 1 = 3 stars,
    // while 30000 ms with 3 of 4 gives 1.
    for (const Case& c : cases)
        EXPECT_EQ(LevelRecords::StarsFor(c.timeMs, c.par, c.taken, c.inLevel), c.stars) << c.what;
}

TEST(LevelRecordMerge, TheFastestTimeWithItsCoinsAndTheMostStars) {
    struct Case {
        const char* what;
        // Empty when the level has no record yet. The values of a LevelRecord are time in ms,
        // coins, stars.
        std::optional<LevelRecord> before;
        LevelRecord win;
        LevelRecord after;
        bool newBest;
    } cases[] = {
        {"a first win is the record, not a new best", std::nullopt, {5000, 2, 1}, {5000, 2, 1}, false},
        {"faster: its time and coins, more stars", LevelRecord{5000, 2, 1}, {4000, 4, 3}, {4000, 4, 3}, true},
        {"faster with fewer stars keeps the stars", LevelRecord{5000, 4, 3}, {4000, 1, 1}, {4000, 1, 3}, true},
        {"slower changes nothing", LevelRecord{4000, 4, 2}, {5000, 0, 1}, {4000, 4, 2}, false},
        {"slower with more stars raises only the stars", LevelRecord{4000, 0, 1}, {5000, 4, 2}, {4000, 0, 2}, false},
        {"as fast is not a new best", LevelRecord{4000, 1, 1}, {4000, 4, 2}, {4000, 1, 2}, false},
    };
    // Time and coins move together, while stars merge on their own as the higher count: {5000, 4,
    // 3} followed by a win of {4000, 1, 1} gives {4000, 1, 3}. So the stars kept may come from
    // another win than the time.
    for (const Case& c : cases) {
        // Starts as the opposite of what is expected, so a Merge that leaves the flag unwritten
        // fails in every case.
        bool newBest = !c.newBest;
        EXPECT_EQ(LevelRecords::Merge(c.before, c.win, &newBest), c.after) << c.what;
        EXPECT_EQ(newBest, c.newBest) << c.what;
    }
}

TEST(LevelRecordTime, ShownToTheHundredthAndInMinutesFromAMinuteOn) {
    // Rounding to the hundredth comes before the choice of form: 59994 stays "59.99 s", but 59995
    // rounds up to 60.00 and so must read "1:00.00", not "60.00 s". Minutes are not split into
    // hours, so the longest time, a day, reads 1440 minutes.
    const std::pair<std::int32_t, const char*> cases[] = {
        {1, "0.00 s"},      {5, "0.01 s"},      {3420, "3.42 s"},
        {9994, "9.99 s"},   {9995, "10.00 s"},  {59994, "59.99 s"},
        {59995, "1:00.00"}, {65204, "1:05.20"}, {LevelRecords::kMaxTimeMs, "1440:00.00"},
    };
    for (auto [ms, text] : cases) EXPECT_EQ(LevelRecords::TimeText(ms), text) << ms;
}

TEST_F(LevelRecordsTest, ARecordComesBackAsStoredUnderItsLevel) {
    LevelRecords::Store(3, {41230, 5, 3});
    LevelRecords::Store(4, {1, 0, 1});
    EXPECT_EQ(LevelRecords::Load(3), (LevelRecord{41230, 5, 3}));
    EXPECT_EQ(LevelRecords::Load(4), (LevelRecord{1, 0, 1}));
    EXPECT_EQ(LevelRecords::Load(5), std::nullopt);
    // The key is spelled out here rather than built with Key(), so a change of the stored layout,
    // which would lose players' records, shows up as a failure.
    EXPECT_TRUE(Prefs::HasKey("Record.3.BestTimeMs"));
    EXPECT_FALSE(Prefs::HasKey(PrefKeys::LEVEL));
}

// Each damage is done to a sound record of level 2; level 3's record and the saved level stay.
TEST_F(LevelRecordsTest, ADamagedOrForeignRecordIsRefusedWithAWarningAndRemoved) {
    using Damage = std::function<void()>;
    // Writes one field straight to Prefs, past Store, so the stored check stays that of the sound
    // record. The inner lambda copies its captures because it runs after this one has returned.
    const auto set = [](const char* field, std::int32_t v) {
        return [=] { Prefs::SetInt(LevelRecords::Key(2, field), v); };
    };
    const auto drop = [](const char* field) { return [=] { Prefs::DeleteKey(LevelRecords::Key(2, field)); }; };
    struct Case {
        const char* what;
        Damage damage;
        // A part of the expected warning. An out-of-range value also breaks the check, yet the
        // warning must name the value, so the ranges have to be tested before the check.
        const char* said;
    } cases[] = {
        {"cut short before its check", drop("Check"), "incomplete (no Check)"},
        {"cut short after its version", drop("Stars"), "incomplete (no Stars)"},
        {"an older version", set("Version", 0), "version 0"},
        {"a newer version", set("Version", 2), "version 2"},
        {"a negative time", set("BestTimeMs", -5), "-5 ms"},
        {"no time at all", set("BestTimeMs", 0), "0 ms"},
        {"a time past a day", set("BestTimeMs", LevelRecords::kMaxTimeMs + 1), "not from 1 ms to a day"},
        {"negative coins", set("Coins", -1), "-1 coins"},
        {"absurd coins", set("Coins", std::numeric_limits<std::int32_t>::max()), "coins are not"},
        {"no stars", set("Stars", 0), "0 stars"},
        {"four stars", set("Stars", 4), "4 stars"},
        {"a value changed behind the check", set("Coins", 3), "check does not match"},
        {"a check changed", set("Check", 12345), "check does not match"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Prefs::SetInt(PrefKeys::LEVEL, 7);
        // Stored afresh for each case, since the refused Load of the case before removed level 2's
        // record.
        LevelRecords::Store(2, {9000, 2, 2});
        LevelRecords::Store(3, {8000, 1, 1});
        c.damage();
        // Begins after the damage, so it holds only what Load says.
        LogWatch log;
        EXPECT_EQ(LevelRecords::Load(2), std::nullopt);
        EXPECT_NE(log.All().find("the record of level 2 is refused"), std::string::npos) << log.All();
        EXPECT_NE(log.All().find(c.said), std::string::npos) << log.All();
        // One bad field must take the whole record with it, the sound fields too.
        for (const char* field : {"Version", "BestTimeMs", "Coins", "Stars", "Check"})
            EXPECT_FALSE(Prefs::HasKey(LevelRecords::Key(2, field))) << field;
        // Dropped once: the next read finds nothing and says nothing.
        LogWatch again;
        EXPECT_EQ(LevelRecords::Load(2), std::nullopt);
        EXPECT_EQ(again.Count(), 0u) << again.All();
        EXPECT_EQ(LevelRecords::Load(3), (LevelRecord{8000, 1, 1}));
        EXPECT_EQ(Prefs::GetInt(PrefKeys::LEVEL, 1), 7);
    }
}

// Reached is a high-water mark: 4 and then 2 leaves 4. The negative value is put in through Prefs,
// and reading it must give 0, warn with the number and delete the key.
TEST_F(LevelRecordsTest, HowFarThePlayerCameOnlyGrowsAndANegativeOneIsDropped) {
    EXPECT_EQ(LevelRecords::Reached(), 0);
    LevelRecords::NoteReached(4);
    LevelRecords::NoteReached(2);
    EXPECT_EQ(LevelRecords::Reached(), 4);
    Prefs::SetInt(LevelRecords::ReachedKey(), -3);
    LogWatch log;
    EXPECT_EQ(LevelRecords::Reached(), 0);
    EXPECT_NE(log.All().find("-3"), std::string::npos);
    EXPECT_FALSE(Prefs::HasKey(LevelRecords::ReachedKey()));
}

TEST_F(LevelRecordsTest, SaveDataCountsALevelSavedBeforeRecordsExistedAsReached) {
    Prefs::SetInt(PrefKeys::LEVEL, 6);  // an older save: a level and nothing else
    // The saved level must be in the store before this. Adding SaveData is all that happens before
    // the check, so that alone has to raise the mark to 6.
    Add<SaveData>("save");
    EXPECT_EQ(LevelRecords::Reached(), 6);
    SaveData::Instance->SaveLevelFinished(8);
    SaveData::Instance->SaveLevelFinished(3);  // the selector opens an earlier level
    EXPECT_EQ(LevelRecords::Reached(), 8);
}

// At namespace scope because the clearer stays registered after the test ends and captures
// nothing.
int gCleared = 0;

TEST_F(LevelRecordsTest, AResetForgetsEveryRecordKeyAndRunsTheClearersButKeepsSettings) {
    // A static initialiser runs once per process, so repeating the test does not register a second
    // clearer, which would make the count 2.
    static const bool added = LevelRecords::AddClearer([] { ++gCleared; });
    ASSERT_TRUE(added);
    gCleared = 0;
    Add<SaveData>("save");
    SaveData::Instance->SaveLevelFinished(5);
    SaveData::Instance->SaveSettingState(PrefKeys::Setting::Sound, 1);
    LevelRecords::Store(1, {3000, 4, 3});
    LevelRecords::Store(10, {60000, 0, 1});
    // Not one of the five fields of a record, so a reset that deleted only those by name would
    // leave it behind.
    Prefs::SetInt("Record.1.Extra", 99);  // another kind of record of a level
    const std::uint8_t ghost[] = {7, 7};
    Prefs::SetBytes("Record.1.Ghost", ghost);
    SaveData::Instance->SaveGhost(1, ghost);  // the ghost of Level 1's best win
    // Shares the letters "Record" but not the dot after them, so it catches a reset that matches
    // too short a prefix.
    Prefs::SetInt("Recorder", 1);         // not under the prefix
    SaveData::Instance->ResetProgress();
    EXPECT_EQ(SaveData::Instance->GetLevel(), 1);
    EXPECT_EQ(LevelRecords::Load(1), std::nullopt);
    EXPECT_EQ(LevelRecords::Load(10), std::nullopt);
    EXPECT_EQ(LevelRecords::Reached(), 0);
    // Asks the store itself for leftover keys, since a Load that finds nothing would not reveal a
    // stray field.
    EXPECT_TRUE(store.Keys(LevelRecords::kPrefix).empty());
    std::vector<std::uint8_t> bytes;
    EXPECT_FALSE(Prefs::GetBytes("Record.1.Ghost", bytes));
    EXPECT_FALSE(SaveData::Instance->GetGhost(1, bytes));
    EXPECT_EQ(gCleared, 1);
    EXPECT_EQ(Prefs::GetInt("Recorder", 0), 1);
    EXPECT_EQ(SaveData::Instance->GetSettingState(PrefKeys::Setting::Sound), 1);
}

}  // namespace
}  // namespace sf::test
