/*
 * Looks up the storage key of a setting in one table that is built on first use.
 */
#include "flow/pref_keys.hpp"

namespace sf {

const std::map<PrefKeys::Setting, std::string>& PrefKeys::SettingPrefDictionary() {
    static const std::map<Setting, std::string> dictionary = {
        {Setting::Vibration, VIBRATION_STATE},
        {Setting::Sound, SOUND_STATE},
    };
    return dictionary;
}

const std::string& PrefKeys::GetSettingPrefKey(Setting setting) {
    // Static, so the reference returned for an unlisted setting outlives the call.
    static const std::string none;
    auto& d = SettingPrefDictionary();
    auto it = d.find(setting);
    return it == d.end() ? none : it->second;
}

}  // namespace sf
