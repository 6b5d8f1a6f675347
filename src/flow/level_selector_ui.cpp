#include "flow/level_selector_ui.hpp"

#include <algorithm>
#include <cstdint>

#include "flow/level_loader.hpp"
#include "flow/level_records_manager.hpp"
#include "flow/save_data.hpp"
#include "platform/core/log.hpp"
#include "platform/content/reflect.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/scene/ui.hpp"
#include "ui/ui_records.hpp"

namespace sf {

namespace {
void OpenThroughLoader(int buildIndex) {
    if (!LevelLoader::Instance) {
        Log::Error("level button: no LevelLoader is loaded to open build index " + std::to_string(buildIndex));
        return;
    }
    LevelLoader::Instance->LoadSpecificLevel(buildIndex);
}
}  // namespace

bool LevelSelectorUI::IsOpen(int level, bool won) {
    if (won || Developer::Enabled()) return true;
    const int saved = SaveData::Instance ? SaveData::Instance->GetLevel() : 1;
    return level <= std::max({1, saved, LevelRecords::Reached()});
}

void LevelSelectorUI::LoadLevel(int lvl) {
    SaveData::Instance->SaveLevelFinished(lvl);
    Scenes::Load(2);
}

void LevelSelectorUI::LoadTestLevel(int buildIndex) {
    const int count = Scenes::Count();
    if (buildIndex < 0 || buildIndex >= count) {
        Log::Error("level selector '" + gameObject().name() + "': there is no test level at build index " +
                   std::to_string(buildIndex) + " (the build has " + std::to_string(count) +
                   " scenes); staying here");
        return;
    }
    Scenes::Load(buildIndex);
}

void LevelSelectorUI::Enabled() {
    // The list is built the first time the panel is shown, once: showing it again keeps it.
    if (_built) return;
    _built = true;
    GenerateLevelSelector();
}

void LevelSelectorUI::GenerateLevelSelector() {
    if (!LevelLoader::Instance) {
        Log::Error("level selector '" + gameObject().name() +
                   "': no LevelLoader is loaded (it comes with the start-up scene); no level buttons");
        return;
    }
    if (!button || !c_levels) {
        Log::Error("level selector '" + gameObject().name() + "': its button and c_levels must both be set");
        return;
    }
    if (LevelLoader::Instance->loadInOneScene) {
        if (LevelLoader::Instance->levelsCount >= 1) {
            for (int i = 0; i < LevelLoader::Instance->levelsCount; ++i)
                AssignButtonToScene("Level " + std::to_string(i + 1), i);
        } else {
            PrintLog("Levels Count must be more than zero!", LogType::Exception);
        }
        return;
    }
    // Scene s stores and shows saved level s - 1, which the player reads as Level s - 1. Scene 1
    // (saved level 0) shows Level 1 again and gets no button of its own: no label reads "Level 0".
    const int first = std::max(ignoreScenes, 2);
    if (Scenes::Count() >= std::int64_t{first} + 1) {
        for (int s = first; s < Scenes::Count(); ++s) AssignButtonToLevelGenerator("Level " + std::to_string(s - 1), s);
    } else {
        PrintLog("No Scene was found to add!", LogType::Exception);
    }
}

void LevelSelectorUI::MakeButton(const std::string& btnText, int buildIndex) {
    GameObject* copy = Instantiate(*button, c_levels.Get());
    if (!copy) return;
    if (Text* label = copy->GetComponentInChildren<Text>(true)) label->SetText(btnText);
    copy->SetName(btnText);
    copy->transform().SetParent(c_levels.Get(), false);
    copy->transform().SetLocalPosition({0, 0, 0});
    copy->transform().SetLocalScale({1, 1, 1});
    Button* control = copy->GetComponent<Button>();
    if (!control) {
        Log::Error("level selector '" + gameObject().name() + "': its button template '" + button->name() +
                   "' has no Button");
        return;
    }
    control->onClick.Add(control, [buildIndex] { OpenThroughLoader(buildIndex); });
    // The button opens saved level buildIndex - 1; it shows that level's record, or its lock.
    if (UiLevelButton* look = copy->GetComponent<UiLevelButton>()) {
        const int level = buildIndex - 1;
        const LevelRecordsManager* records = LevelRecordsManager::Instance.Get();
        const std::optional<LevelRecord> record = LevelRecords::Load(records ? records->RecordLevelFor(level) : level);
        look->Show(record, !IsOpen(level, record.has_value()));
    }
    copy->SetActive(true);
}

// One scene holds every level: the button labelled Level i + 1 stores i + 1, the saved number
// of that level, and opens build index i + 2, where the level scene shows it as Level i + 1.
void LevelSelectorUI::AssignButtonToScene(const std::string& btnText, int sceneIndex) {
    MakeButton(btnText, sceneIndex + 2);
}

// A scene per level: the button opens the scene it was made for, storing sceneIndex - 1.
void LevelSelectorUI::AssignButtonToLevelGenerator(const std::string& btnText, int sceneIndex) {
    MakeButton(btnText, sceneIndex);
}

SF_REGISTER(LevelSelectorUI) {
    t.Base<BehaviourX>()
        .Needs<SaveData>()
        .Field("button", &LevelSelectorUI::button)
        .Field("c_levels", &LevelSelectorUI::c_levels)
        .Field("ignoreScenes", &LevelSelectorUI::ignoreScenes);
    t.Operation<&LevelSelectorUI::LoadLevel>("LoadLevel").Operation<&LevelSelectorUI::LoadTestLevel>("LoadTestLevel");
}

}  // namespace sf
