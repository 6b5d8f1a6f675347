#pragma once
// The names of the entries the game keeps between runs.
#include <cstdint>
#include <map>
#include <string>

namespace sf {

class PrefKeys {
public:
    PrefKeys() = delete;

    static inline const std::string LEVEL = "Level";

    enum class Setting : std::int32_t { Joystick = 0, Vibration = 1, Sound = 2 };

    static inline const std::string VIBRATION_STATE = "VibrationState";
    static inline const std::string SOUND_STATE = "SoundState";
    // 1: the ghosts of best wins are not shown (absent or any other value: they are).
    static inline const std::string GHOSTS_OFF = "GhostsOff";
    // Before a level's index: the ghost of that level's best win ("Ghost.3"), a byte string.
    static inline const std::string GHOST_PREFIX = "Ghost.";

    // Vibration and Sound only: Joystick has no stored entry.
    static const std::map<Setting, std::string>& SettingPrefDictionary();
    // The setting's key; empty for a setting that is not stored (Joystick).
    static const std::string& GetSettingPrefKey(Setting setting);
};

}  // namespace sf
