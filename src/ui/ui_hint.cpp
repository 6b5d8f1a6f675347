/*
 * Shows an object for a limited time by moving one way through the states Waiting, Showing and
 * Done. Start chooses whether this level takes part, and Update waits for the watched image and
 * counts the time down.
 */
#include "ui/ui_hint.hpp"

#include "flow/level_manager.hpp"
#include "platform/core/game_object.hpp"
#include "platform/content/reflect.hpp"
#include "platform/core/time.hpp"
#include "platform/scene/ui.hpp"

namespace sf {

void UiHint::Start() {
    if (hint) hint->SetActive(false);
    // The level manager starts first (its execution order), so its number is the shown one.
    const int level =
        levelManager && levelManager->CurrentLevel() ? levelManager->ShownNumber() : LevelManager::SavedLevel();
    // Returning here leaves the state at Done, so Update does nothing. Any negative onLevel
    // matches every level.
    if (!hint || (onLevel >= 0 && level != onLevel)) return;
    _state = State::Waiting;
    if (!watch) Show();
}

void UiHint::Show() {
    hint->SetActive(true);
    _left = seconds;
    _state = State::Showing;
}

void UiHint::Update() {
    // Falls through to the countdown, so the frame that shows the hint already counts against its
    // time.
    if (_state == State::Waiting && watch && watch->enabled) Show();
    if (_state != State::Showing) return;
    _left -= Time::DeltaTime();
    if (_left > 0) return;
    hint->SetActive(false);
    _state = State::Done;
}

SF_REGISTER(UiHint) {
    t.Field("hint", &UiHint::hint)
        .Field("watch", &UiHint::watch)
        .Field("levelManager", &UiHint::levelManager)
        .Field("onLevel", &UiHint::onLevel)
        .Field("seconds", &UiHint::seconds);
}

}  // namespace sf
