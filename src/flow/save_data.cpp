#include "flow/save_data.hpp"

#include "platform/core/log.hpp"
#include "platform/core/reflect.hpp"
#include "platform/core/singleton.hpp"
#include "platform/core/prefs.hpp"

namespace sf {

void SaveData::SetUp() { RegisterFirstOrDestroySelf(Instance, this); }

int SaveData::GetLevel() const { return Prefs::GetInt(PrefKeys::LEVEL, 1); }

void SaveData::SaveLevelFinished(int lvl) { Prefs::SetInt(PrefKeys::LEVEL, lvl); }

void SaveData::SetManualLevel(int manualLoadIndex) { Prefs::SetInt(PrefKeys::LEVEL, manualLoadIndex - 1); }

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



SF_REGISTER(SaveData) {}

}  // namespace sf
