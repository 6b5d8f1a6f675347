#include "flow/save_data.hpp"

#include <algorithm>
#include <cstdint>

#include "flow/level_records.hpp"
#include "platform/core/log.hpp"
#include "platform/content/reflect.hpp"
#include "platform/runtime/singleton.hpp"
#include "platform/runtime/prefs.hpp"

namespace sf {

void SaveData::SetUp() {
    if (!RegisterFirstOrDestroySelf(Instance, this)) return;
    // A negative saved level (an older version stored one: a manual load of scene 0, a finish
    // set to -1) names no level; it is mended to 0, which opens Level 1 as the negative number
    // did. Every number from 0 up opens a level, those past the last one counting on, and is
    // kept.
    const int saved = GetLevel();
    if (saved < 0) {
        Log::Warning("the saved level " + std::to_string(saved) + " names no level; it is mended to 0 (Level 1)");
        Prefs::SetInt(PrefKeys::LEVEL, 0);
    }
    // A save from before the records knew how far the player came: its saved level says it.
    LevelRecords::NoteReached(GetLevel());
}

int SaveData::GetLevel() const { return Prefs::GetInt(PrefKeys::LEVEL, 1); }

void SaveData::SaveLevelFinished(int lvl) {
    Prefs::SetInt(PrefKeys::LEVEL, lvl);
    LevelRecords::NoteReached(lvl);
}

void SaveData::SetManualLevel(int manualLoadIndex) {
    // Taken in 64 bits: the lowest index, which content may name, stores the lowest level
    // instead of wrapping round to the highest.
    const std::int64_t level = std::int64_t{manualLoadIndex} - 1;
    Prefs::SetInt(PrefKeys::LEVEL, static_cast<int>(std::max<std::int64_t>(level, INT32_MIN)));
}

void SaveData::SaveSettingState(PrefKeys::Setting setting, int state) {
    const std::string& key = PrefKeys::GetSettingPrefKey(setting);
    if (key.empty()) {
        Log::Warning("the setting " + std::to_string(static_cast<int>(setting)) + " is not stored; nothing saved");
        return;
    }
    Prefs::SetInt(key, state);
}

int SaveData::GetSettingState(PrefKeys::Setting setting) const {
    const std::string& key = PrefKeys::GetSettingPrefKey(setting);
    return key.empty() ? 0 : Prefs::GetInt(key, 0);
}

void SaveData::ResetProgress() {
    Prefs::DeleteKey(PrefKeys::LEVEL);
    LevelRecords::ClearAll();
    Prefs::DeleteKeysWithPrefix(PrefKeys::GHOST_PREFIX);  // the ghosts of the best wins go with them
}

bool SaveData::GhostsShown() const { return Prefs::GetInt(PrefKeys::GHOSTS_OFF, 0) != 1; }

void SaveData::SetGhostsShown(bool shown) { Prefs::SetInt(PrefKeys::GHOSTS_OFF, shown ? 0 : 1); }

std::string SaveData::GhostKey(int level) { return PrefKeys::GHOST_PREFIX + std::to_string(level); }

bool SaveData::GetGhost(int level, std::vector<std::uint8_t>& out) const { return Prefs::GetBytes(GhostKey(level), out); }

void SaveData::SaveGhost(int level, std::span<const std::uint8_t> bytes) {
    if (!Prefs::SetBytes(GhostKey(level), bytes)) Log::Error("the ghost of level index " + std::to_string(level) + " was not kept");
}

void SaveData::DropGhost(int level) { Prefs::DeleteKey(GhostKey(level)); }

SF_REGISTER(SaveData) {}

}  // namespace sf
