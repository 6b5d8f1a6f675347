#pragma once
// SaveData: the only component that reads and writes the saved progress. Everyone else goes
// through SaveData::Instance.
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
    // Forgets the saved level number, as on a fresh install (GetLevel gives 1 again); the
    // settings stay.
    void ResetProgress();

    void SetUp() override;
};

}  // namespace sf
