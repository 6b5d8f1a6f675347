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

void LevelLoader::LoadNextLevel() { Scenes::Load(SaveData::Instance->GetLevel() + 1); }

SF_REGISTER(LevelLoader) {
    t.Field("manualLoad", &LevelLoader::manualLoad)
        .Field("loadInOneScene", &LevelLoader::loadInOneScene)
        .Field("levelsCount", &LevelLoader::levelsCount);
    t.Operation<&LevelLoader::LoadSpecificLevel>("LoadSpecificLevel");
}

}  // namespace sf
