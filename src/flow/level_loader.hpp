#pragma once
// LevelLoader: in the start-up scene, opens the scene of the saved level (build index level + 1),
// or build index 1 when set to manual loading.
#include "platform/core/component.hpp"
#include "platform/core/object.hpp"

namespace sf {

class LevelLoader : public Component {
public:
    static inline Ref<LevelLoader> Instance;

    bool manualLoad = false;
    bool loadInOneScene = false;
    int levelsCount = 0;

    // Stores index - 1 as the saved level number and loads build index `index`.
    void LoadSpecificLevel(int index);

    void SetUp() override;
    void Start() override;

private:
    void LoadNextLevel();
};

}  // namespace sf
