/*
 * Keeps each level's record as five integer preferences and believes them only after checking them
 * together. Load returns a record only when every field is present, the version fits, the values
 * are in range and the check matches; otherwise Drop removes the five fields. StarsFor and Merge
 * work out what a win is worth without touching storage, so a caller loads, merges and then
 * stores. The highest level reached lies under the same prefix, so ClearAll removes it too.
 */
#include "flow/level_records.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/core/log.hpp"
#include "platform/runtime/prefs.hpp"

namespace sf {

namespace {

// A record's fields. The check is written last: a write cut short leaves a check that does not
// match what is stored, and the record is refused rather than mixed from two wins.
constexpr std::string_view kVersionField = "Version";
constexpr std::string_view kTimeField = "BestTimeMs";
constexpr std::string_view kCoinsField = "Coins";
constexpr std::string_view kStarsField = "Stars";
constexpr std::string_view kCheckField = "Check";

// The level and version are hashed along with the values, so fields copied under another level's
// keys no longer match. Store and Load must pass the same values in the same order.
std::int32_t Check(int level, std::int32_t version, const LevelRecord& r) {
    // FNV-1a over the values' bytes: a damaged or hand-edited value is caught, not a forgery.
    std::uint32_t h = 2166136261u;
    const std::array<std::int32_t, 5> values{level, version, r.bestTimeMs, r.coins, r.stars};
    for (std::int32_t v : values) {
        const auto u = static_cast<std::uint32_t>(v);
        // Takes the bytes by shifting, lowest first, so the result does not depend on the
        // machine's byte order.
        for (int shift = 0; shift < 32; shift += 8) {
            h ^= (u >> shift) & 0xffu;
            h *= 16777619u;
        }
    }
    return static_cast<std::int32_t>(h);
}

// The list is built on first use, so a clearer can be added during static initialisation of
// another source file, whichever file is initialised first.
std::vector<void (*)()>& Clearers() {
    static std::vector<void (*)()> clearers;
    return clearers;
}

// Removes only the five fields of the record; other keys of the level stay. The next Load then
// finds nothing and returns none without a second warning.
void Drop(int level, const std::string& why) {
    Log::Warning("the record of level " + std::to_string(level) + " is refused and removed: " + why);
    for (std::string_view field : {kVersionField, kTimeField, kCoinsField, kStarsField, kCheckField})
        Prefs::DeleteKey(LevelRecords::Key(level, field));
}

}  // namespace

std::string LevelRecords::Key(int level, std::string_view field) {
    std::string key(kPrefix);
    key += std::to_string(level);
    key += '.';
    key += field;
    return key;
}

// Holds no level number after the prefix, so it cannot clash with a key made by Key.
const std::string& LevelRecords::ReachedKey() {
    static const std::string key = std::string(kPrefix) + "Reached";
    return key;
}

std::optional<LevelRecord> LevelRecords::Load(int level) {
    // The order fixes the indices used below: 0 is the version, 1 to 3 the values in LevelRecord's
    // member order, 4 the check.
    const std::array<std::string_view, 5> fields{kVersionField, kTimeField, kCoinsField, kStarsField, kCheckField};
    std::array<std::optional<std::int32_t>, 5> values;
    int present = 0;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::string key = Key(level, fields[i]);
        if (Prefs::HasKey(key)) {
            values[i] = Prefs::GetInt(key, 0);
            ++present;
        }
    }
    // A level never won is no error, so it gives no warning; one to four fields present means a
    // broken record.
    if (present == 0) return std::nullopt;
    if (present < static_cast<int>(fields.size())) {
        std::string missing;
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (!values[i]) missing += (missing.empty() ? "" : ", ") + std::string(fields[i]);
        Drop(level, "it is incomplete (no " + missing + ")");
        return std::nullopt;
    }
    const std::int32_t version = *values[0];
    const LevelRecord r{*values[1], *values[2], *values[3]};
    if (version != kVersion) {
        Drop(level, "it was written by version " + std::to_string(version) + " of the records, not " +
                        std::to_string(kVersion));
        return std::nullopt;
    }
    if (r.bestTimeMs <= 0 || r.bestTimeMs > kMaxTimeMs) {
        Drop(level, "its best time of " + std::to_string(r.bestTimeMs) + " ms is not from 1 ms to a day");
        return std::nullopt;
    }
    if (r.coins < 0 || r.coins > kMaxCoins) {
        Drop(level, "its " + std::to_string(r.coins) + " coins are not from 0 to " + std::to_string(kMaxCoins));
        return std::nullopt;
    }
    if (r.stars < 1 || r.stars > kMaxStars) {
        Drop(level, "its " + std::to_string(r.stars) + " stars are not from 1 to " + std::to_string(kMaxStars));
        return std::nullopt;
    }
    if (*values[4] != Check(level, version, r)) {
        Drop(level, "its check does not match its values (damaged, or a write was cut short)");
        return std::nullopt;
    }
    return r;
}

// Does not test the values: a record outside the ranges Load accepts is written, but refused when
// next read.
void LevelRecords::Store(int level, const LevelRecord& record) {
    Prefs::SetInt(Key(level, kVersionField), kVersion);
    Prefs::SetInt(Key(level, kTimeField), record.bestTimeMs);
    Prefs::SetInt(Key(level, kCoinsField), record.coins);
    Prefs::SetInt(Key(level, kStarsField), record.stars);
    Prefs::SetInt(Key(level, kCheckField), Check(level, kVersion, record));
}

int LevelRecords::StarsFor(std::int32_t timeMs, float parSeconds, int coinsTaken, int coinsInLevel) {
    int stars = 1;
    // Compared in whole milliseconds, as the time is kept: a par of 12.5 s is met by 12500 ms.
    if (parSeconds > 0 && timeMs <= static_cast<std::int64_t>(parSeconds * 1000.0 + 0.5)) ++stars;
    if (coinsTaken >= coinsInLevel) ++stars;
    return stars;
}

// Time and coins stay together as one run, while stars are kept separately. A stored 9000 ms, 3
// coins, 3 stars and a win of 8000 ms, 1 coin, 1 star give 8000 ms, 1 coin, 3 stars. An equal time
// keeps the stored run.
LevelRecord LevelRecords::Merge(const std::optional<LevelRecord>& before, const LevelRecord& win, bool* newBest) {
    const bool faster = before && win.bestTimeMs < before->bestTimeMs;
    if (newBest) *newBest = faster;
    if (!before) return win;
    LevelRecord merged = faster ? win : *before;
    merged.stars = std::max(before->stars, win.stars);
    return merged;
}

std::string LevelRecords::TimeText(std::int32_t ms) {
    // Rounds before splitting into minutes and seconds, so the carry reaches the minutes: 59996 ms
    // becomes 6000 hundredths and shows "1:00.00", not "60.00 s". Times below zero show as zero.
    const std::int64_t hundredths = (std::max<std::int64_t>(ms, 0) + 5) / 10;
    const std::int64_t seconds = hundredths / 100, minutes = seconds / 60;
    const auto two = [](std::int64_t v) { return (v < 10 ? "0" : "") + std::to_string(v); };
    if (minutes == 0) return std::to_string(seconds) + "." + two(hundredths % 100) + " s";
    return std::to_string(minutes) + ":" + two(seconds % 60) + "." + two(hundredths % 100);
}

int LevelRecords::Reached() {
    const std::int32_t reached = Prefs::GetInt(ReachedKey(), 0);
    if (reached >= 0) return reached;
    Log::Warning("the highest level reached is stored as " + std::to_string(reached) +
                 ", which names no level; it is removed");
    Prefs::DeleteKey(ReachedKey());
    return 0;
}

// A lower or equal number writes nothing, so replaying an early level does not lock later ones.
void LevelRecords::NoteReached(int level) {
    if (level > Reached()) Prefs::SetInt(ReachedKey(), level);
}

void LevelRecords::ClearAll() {
    Prefs::DeleteKeysWithPrefix(kPrefix);
    for (void (*clear)() : Clearers()) clear();
}

// The returned true lets a namespace-scope constant be initialised by this call, which registers
// the clearer before it is needed.
bool LevelRecords::AddClearer(void (*clear)()) {
    Clearers().push_back(clear);
    return true;
}

}  // namespace sf
