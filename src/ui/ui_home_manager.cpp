/*
 * Connects the home panel, win panel, final banner and level labels to the game's events and data.
 * The level number goes through one shared helper, while the win panel reads its values when the
 * win event arrives. UiAllLevelsDone decides at start whether this is the last level and acts on
 * that at the win. UiTapToStart passes its touch to the UI manager found through UIService.
 */
#include "ui/ui_home_manager.hpp"

#include <string>

#include "flow/game_events.hpp"
#include "flow/level_manager.hpp"
#include "flow/services.hpp"
#include "platform/content/reflect.hpp"
#include "platform/core/text.hpp"
#include "platform/core/time.hpp"
#include "platform/scene/ui.hpp"
#include "player/rotation_input.hpp"
#include "ui/ui_manager.hpp"

namespace sf {

namespace {
void ShowLevelNumber(Text* label, const LevelManager* levels, const std::string& prefix = "") {
    // With no current level the label keeps the text it had.
    if (!label || !levels || !levels->CurrentLevel()) return;
    label->SetText(prefix + std::to_string(levels->ShownNumber()));
}
}  // namespace

void UiHomeManager::Start() {
    if (tutorialButton) tutorialButton->OnButtonDown.Add(this, &UiHomeManager::TapToPlay);
    if (homePanel) homePanel->SetActive(true);
    ShowLevelNumber(currentLevelNumber.Get(), levelManager.Get());
}

void UiHomeManager::TapToPlay() {
    // Listeners run while the home panel is still active; it is hidden only after they return.
    OnTapToPlay.Raise();
    if (homePanel) homePanel->SetActive(false);
}

// Values are fetched in the handler, not here, so the panel shows the counts as they stand at the
// win.
void UiWinManager::Start() { gameEvents->OnPlayerWon.Add(this, &UiWinManager::UpdateUI); }

void UiWinManager::UpdateUI() {
    jumpsCount->SetText(FormatGeneral(jumpsCountData->Value()));
    scoreText->SetText(FormatGeneral(score->Value()));
    ShowLevelNumber(currentLevelText.Get(), levelManager.Get());
}

void UiAllLevelsDone::Start() {
    if (banner) banner->SetActive(false);
    // Read before the round: the finish changes the saved number when the level is won.
    const int saved = LevelManager::SavedLevel();
    // The null, empty and range tests come first, so EntryFor is asked only about a number within
    // the lists. With ten entries, a saved level at entry 9 gives 9 + 1 = 10 and is the last;
    // entry 8 gives 9 and is not.
    _lastLevel = levelManager && !levelManager->levelList.empty() && saved >= 0 && !levelManager->PastTheEnd(saved) &&
                 levelManager->EntryFor(saved) + 1 == levelManager->levelList.size();
    if (gameEvents) gameEvents->OnPlayerWon.Add(this, &UiAllLevelsDone::Show);
}

void UiAllLevelsDone::Show() {
    if (!_lastLevel || !banner) return;
    banner->SetActive(true);
    // A positive _left is what makes Update run the countdown and showing() return true.
    _left = seconds;
}

void UiAllLevelsDone::Update() {
    // Once the time has run out this returns early, so the banner is switched off once per
    // showing.
    if (_left <= 0) return;
    _left -= Time::DeltaTime();
    if (_left <= 0 && banner) banner->SetActive(false);
}

// Written once; a later change of level does not update the label.
void UiLevelLabel::Start() { ShowLevelNumber(label.Get(), levelManager.Get(), prefix); }

void UiTapToStart::PointerDown(const PointerEvent&) {
    if (UIService* ui = UIService::Instance.Get(); ui && ui->uiManager) ui->uiManager->OnStartBtnClicked();
    // Switches off even when no UI manager was found, so the surface takes no second touch.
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
    // currentLevelText and levelManager stay optional because ShowLevelNumber accepts null for
    // both; the others are dereferenced unchecked.
    t.Required("gameEvents", &UiWinManager::gameEvents)
        .Required("jumpsCount", &UiWinManager::jumpsCount)
        .Required("scoreText", &UiWinManager::scoreText)
        .Field("currentLevelText", &UiWinManager::currentLevelText)
        .Field("levelManager", &UiWinManager::levelManager)
        .Required("jumpsCountData", &UiWinManager::jumpsCountData)
        .Required("score", &UiWinManager::score);
}
SF_REGISTER(UiAllLevelsDone) {
    t.Field("gameEvents", &UiAllLevelsDone::gameEvents)
        .Field("levelManager", &UiAllLevelsDone::levelManager)
        .Field("banner", &UiAllLevelsDone::banner)
        .Field("seconds", &UiAllLevelsDone::seconds).Range(0, 60);
}
SF_REGISTER(UiLevelLabel) {
    t.Field("levelManager", &UiLevelLabel::levelManager).Field("label", &UiLevelLabel::label).Field("prefix", &UiLevelLabel::prefix);
}
SF_REGISTER(UiTapToStart) {}

}  // namespace sf
