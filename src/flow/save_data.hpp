#pragma once
// SaveData: the only component that reads and writes the saved progress. Everyone else goes
// through SaveData::Instance.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "flow/pref_keys.hpp"
#include "platform/core/component.hpp"
#include "platform/core/object.hpp"

namespace sf {

class SaveData : public Component {
public:
    static inline Ref<SaveData> Instance;

    int GetLevel() const;                    // the saved level number; 1 when none is stored
    void SaveLevelFinished(int lvl);         // stores lvl
    void SetManualLevel(int manualLoadIndex);  // stores manualLoadIndex - 1
    void SaveSettingState(PrefKeys::Setting setting, int state);
    int GetSettingState(PrefKeys::Setting setting) const;  // 0 when none is stored
    // Forgets the saved level number and every level's record, as on a fresh install (GetLevel
    // gives 1 again, no level has a time or stars); the settings stay.
    void ResetProgress();

    // The settings panel's ghost switch: ghosts show unless it was turned off.
    bool GhostsShown() const;
    void SetGhostsShown(bool shown);
    // The stored ghost of level index `level` into out; false when there is none.
    bool GetGhost(int level, std::vector<std::uint8_t>& out) const;
    void SaveGhost(int level, std::span<const std::uint8_t> bytes);
    void DropGhost(int level);
    static std::string GhostKey(int level);

    void SetUp() override;
};

}  // namespace sf
