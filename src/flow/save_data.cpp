#include "flow/save_data.hpp"

#include <algorithm>
#include <cstdint>

#include "platform/core/log.hpp"
#include "platform/content/reflect.hpp"
#include "platform/runtime/singleton.hpp"
#include "platform/runtime/prefs.hpp"

namespace sf {

void SaveData::SetUp() { RegisterFirstOrDestroySelf(Instance, this); }

int SaveData::GetLevel() const { return Prefs::GetInt(PrefKeys::LEVEL, 1); }

void SaveData::SaveLevelFinished(int lvl) { Prefs::SetInt(PrefKeys::LEVEL, lvl); }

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



void SaveData::ResetProgress() { Prefs::DeleteKey(PrefKeys::LEVEL); }

SF_REGISTER(SaveData) {}

}  // namespace sf
