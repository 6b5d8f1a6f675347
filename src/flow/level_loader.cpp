#include "flow/level_loader.hpp"

#include "flow/save_data.hpp"
#include "platform/core/reflect.hpp"
#include "platform/core/runtime.hpp"
#include "platform/core/singleton.hpp"

namespace sf {

void LevelLoader::SetUp() { RegisterFirstOrDestroySelf(Instance, this); }

void LevelLoader::Start() {
    if (manualLoad)
        LoadSpecificLevel(1);
    else
        LoadNextLevel();
}

void LevelLoader::LoadSpecificLevel(int index) {
    SaveData::Instance->SetManualLevel(index);
    Scenes::Load(index);
}

void LevelLoader::LoadNextLevel() {
    // A saved number past the last level scene (the last finish stores one) opens the last scene,
    // which shows its levels round again; a negative one opens the first level scene. The player
    // is never left on the start-up scene.
    const int last = Scenes::Count() - 1;
    const int index = SaveData::Instance->GetLevel() + 1;
    Scenes::Load(last < 1 ? index : (index < 1 ? 1 : (index > last ? last : index)));
}

SF_REGISTER(LevelLoader) {
    t.Field("manualLoad", &LevelLoader::manualLoad)
        .Field("loadInOneScene", &LevelLoader::loadInOneScene)
        .Field("levelsCount", &LevelLoader::levelsCount);
    t.Operation<&LevelLoader::LoadSpecificLevel>("LoadSpecificLevel");
}

}  // namespace sf
