#pragma once
// What a player keeps of each level besides the next level number: the best time, the coins of
// that run and the stars (one for finishing, one for a time at or under the level's par, one for
// taking every coin), and how far the player has come (the highest level number ever saved),
// which decides what the level selector unlocks.
//
// Every key of the records begins with LevelRecords::kPrefix, "Record.", so a reset of progress
// clears them all at once whatever kinds join them: the keys of one level are
// "Record.<level>.<field>" (LevelRecords::Key), where <level> is the number of the level's map,
// 1 to 10 in the shipped game. Past the last level the levels come round again (Level 11 plays
// the map of Level 1): a lap keeps its record under the map it plays, so a map has one record,
// whichever lap won it, and the selector's button for that map shows it. The saved level
// ("Level") and the settings are not records and are never touched here.
//
// A record is refused with a warning and removed, never used, when it is incomplete (a write cut
// short), from another version, or holds a value no round can make (a time of 0 or below or
// above a day, coins below 0, stars outside 1 to 3, a check that does not match).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sf {

struct LevelRecord {
    std::int32_t bestTimeMs = 0;  // the fastest win, in milliseconds of game time
    std::int32_t coins = 0;       // coins taken in that win
    std::int32_t stars = 0;       // the most stars a win of the level earned, 1 to 3
    friend bool operator==(const LevelRecord&, const LevelRecord&) = default;
};

class LevelRecords {
public:
    LevelRecords() = delete;

    static constexpr std::string_view kPrefix = "Record.";
    // The version written with every record; a record of another version is refused.
    static constexpr std::int32_t kVersion = 1;
    static constexpr std::int32_t kMaxTimeMs = 24 * 60 * 60 * 1000;
    static constexpr std::int32_t kMaxCoins = 100000;
    static constexpr std::int32_t kMaxStars = 3;

    // "Record.<level>.<field>"; another kind of record of a level (its ghost) names its own field.
    static std::string Key(int level, std::string_view field);
    // The key of the highest level number ever saved.
    static const std::string& ReachedKey();

    // The stored record of a level; none when there is none or it was refused (then it is
    // removed, with a warning naming the level and what was wrong).
    static std::optional<LevelRecord> Load(int level);
    static void Store(int level, const LevelRecord& record);

    // Stars a win earns: 1 for finishing, 1 for a time at or under `parSeconds` (a level with no
    // par, parSeconds 0 or below, gives none), 1 when every coin was taken (a level without coins
    // gives it for finishing).
    static int StarsFor(std::int32_t timeMs, float parSeconds, int coinsTaken, int coinsInLevel);
    // The record after a win: the faster time with the coins of that run, and the most stars.
    // `newBest` says whether the win beat a best time stored before it (never on a first win).
    static LevelRecord Merge(const std::optional<LevelRecord>& before, const LevelRecord& win, bool* newBest);

    // A time as the screens show it, to the hundredth: "3.42 s", and from a minute on "1:05.20".
    static std::string TimeText(std::int32_t ms);

    // The highest level number ever saved (0 when none was); NoteReached raises it to `level`.
    static int Reached();
    static void NoteReached(int level);

    // Forgets every record of every level and how far the player came (every "Record." key,
    // integers and byte strings: a level's ghost under "Record.<level>.Ghost" goes too), then
    // runs the clearers that other kinds of record registered for what they keep elsewhere.
    static void ClearAll();
    // `clear` runs at every ClearAll, after the keys are gone.
    static bool AddClearer(void (*clear)());
};

}  // namespace sf
