#include "ui/ui_home_manager.hpp"

#include <string>

#include "flow/game_events.hpp"
#include "flow/level_manager.hpp"
#include "flow/services.hpp"
#include "platform/core/reflect.hpp"
#include "platform/core/text.hpp"
#include "platform/scene/ui.hpp"
#include "player/rotation_input.hpp"
#include "ui/ui_manager.hpp"

namespace sf {

namespace {
void ShowLevelNumber(Text* label, const LevelManager* levels) {
    if (!label || !levels || !levels->CurrentLevel()) return;
    label->SetText(std::to_string(levels->ShownNumber()));
}
}  // namespace

void UiHomeManager::Start() {
    if (tutorialButton) tutorialButton->OnButtonDown.Add(this, &UiHomeManager::TapToPlay);
    if (homePanel) homePanel->SetActive(true);
    ShowLevelNumber(currentLevelNumber.Get(), levelManager.Get());
}

void UiHomeManager::TapToPlay() {
    OnTapToPlay.Raise();
    if (homePanel) homePanel->SetActive(false);
}

void UiWinManager::Start() { gameEvents->OnPlayerWon.Add(this, &UiWinManager::UpdateUI); }

void UiWinManager::UpdateUI() {
    jumpsCount->SetText(FormatGeneral(jumpsCountData->Value()));
    scoreText->SetText(FormatGeneral(score->Value()));
    ShowLevelNumber(currentLevelText.Get(), levelManager.Get());
}

void UiTapToStart::PointerDown(const PointerEvent&) {
    if (UIService* ui = UIService::Instance.Get(); ui && ui->uiManager) ui->uiManager->OnStartBtnClicked();
    gameObject().SetActive(false);
}

SF_REGISTER(UiHomeManager) {
    t.Field("levelManager", &UiHomeManager::levelManager)
        .Field("homePanel", &UiHomeManager::homePanel)
        .Field("currentLevelNumber", &UiHomeManager::currentLevelNumber)
        .Field("tutorialButton", &UiHomeManager::tutorialButton);
    t.Operation<&UiHomeManager::TapToPlay>("TapToPlay");
}
SF_REGISTER(UiWinManager) {
    t.Field("gameEvents", &UiWinManager::gameEvents)
        .Field("jumpsCount", &UiWinManager::jumpsCount)
        .Field("scoreText", &UiWinManager::scoreText)
        .Field("currentLevelText", &UiWinManager::currentLevelText)
        .Field("levelManager", &UiWinManager::levelManager)
        .Field("jumpsCountData", &UiWinManager::jumpsCountData)
        .Field("score", &UiWinManager::score);
}
SF_REGISTER(UiTapToStart) {}

}  // namespace sf
