#pragma once
// LevelLoader: in the start-up scene, opens the scene of the saved level (build index level + 1),
// or build index 1 when set to manual loading. It stays alive across scene loads, so the level
// selector in a level scene reaches it (and its settings) through Instance.
#include "platform/core/component.hpp"
#include "platform/core/object.hpp"

namespace sf {

class LevelLoader : public Component {
public:
    static inline Ref<LevelLoader> Instance;

    bool manualLoad = false;
    bool loadInOneScene = false;
    // The number of levels; level L is at build index L + 1, so the last level scene is at
    // build index levelsCount. Scenes after it (test levels) are never opened for a saved level.
    int levelsCount = 0;

    // Stores index - 1 as the saved level number and loads build index `index`.
    void LoadSpecificLevel(int index);
    void SetUp() override;
    void Start() override;

private:
    void LoadNextLevel();
};

}  // namespace sf
