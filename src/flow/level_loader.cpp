#include "flow/level_loader.hpp"

#include <algorithm>
#include <cstdint>

#include "flow/save_data.hpp"
#include "platform/core/game_object.hpp"
#include "platform/content/reflect.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/runtime/singleton.hpp"
#include "platform/core/world.hpp"

namespace sf {

void LevelLoader::SetUp() {
    // The loader outlives the start-up scene, so that the level selector of a level scene
    // reaches it. When the start-up scene itself is opened again, the loader kept from before
    // gives way to the fresh one, which opens the saved level as at launch; anywhere else a
    // second loader destroys its own object (first one wins).
    const Scene* scene = gameObject().scene();
    if (Instance && scene && scene->buildIndex() == 0 &&
        Instance->gameObject().scene() == CurrentWorld().PersistentScene())
        Destroy(&Instance->gameObject());
    if (RegisterFirstOrDestroySelf(Instance, this)) gameObject().MarkSurvivesSceneLoad();
}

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
    // The saved numbers 0 .. levelsCount open the level scenes at build indices 1 .. levelsCount
    // + 1 (the player's Level 1 .. Level levelsCount, with 0 the first level again). A saved
    // number past the last level (the last finish stores one) opens the last level scene, which
    // shows its levels round again; a negative one opens the first level scene. The player is
    // never left on the start-up scene nor sent to the test levels that follow the level scenes
    // in the build. The sums are taken in 64 bits: 2147483647 + 1 does not wrap.
    const std::int64_t lastScene = Scenes::Count() - 1;
    const std::int64_t last =
        std::max<std::int64_t>(1, levelsCount >= 1 ? std::min(std::int64_t{levelsCount} + 1, lastScene) : lastScene);
    const std::int64_t index = std::int64_t{SaveData::Instance->GetLevel()} + 1;
    Scenes::Load(static_cast<int>(std::clamp<std::int64_t>(index, 1, last)));
}

SF_REGISTER(LevelLoader) {
    t.Needs<SaveData>()
        .Field("manualLoad", &LevelLoader::manualLoad)
        .Field("loadInOneScene", &LevelLoader::loadInOneScene)
        .Field("levelsCount", &LevelLoader::levelsCount);
    t.Operation<&LevelLoader::LoadSpecificLevel>("LoadSpecificLevel");
}

}  // namespace sf
