// The boost bar.
#include "platform/content/reflect.hpp"
#include "platform/core/time.hpp"
#include "platform/scene/ui.hpp"
#include "player/player_bounce_manager.hpp"
#include "player/player_manager.hpp"
#include "ui/bar_fill.hpp"
#include "ui/ui_boost_manager.hpp"

namespace sf {

using namespace bar_fill;

// ---- Boost bar ----------------------------------------------------------------------------

void UiBoostManager::SetUp() {
    // Starts empty and stays so until the player is activated, since only that event, a boost
    // landing or a full turn changes the fill.
    boostFill->SetFillAmount(0);
    playerManager->OnPlayerActivated.Add(this, &UiBoostManager::OnPlayerActivated);
    playerBounceManager->OnPlayerHitGroundWithBoost.Add(this, &UiBoostManager::ResetBoostBarColor);
    playerBounceManager->OnPlayerRotates360Degrees.Add(this, &UiBoostManager::FillBar);
}

void UiBoostManager::OnPlayerActivated() { StartRoutine(IncreaseBoost()); }

Routine UiBoostManager::IncreaseBoost() {
    // The completion captures `this`, so the component has to outlive the routine.
    return FillImage(boostFill, flash, boostSpeed, [this] {
        flash->SetEnabled(true);
        _boostFilled = true;
    });
}

void UiBoostManager::ActivateBoost() {
    // Tested before _boostFilled because an armed bar is also still full; in the other order a
    // second tap would arm again instead of disarming.
    if (_boostIsGreen) {
        _boostIsGreen = false;
        OnBoostDeactivated.Raise();
        boostFill->SetColor(kWhite);
        return;
    }
    if (!_boostFilled) return;
    _boostIsGreen = true;
    OnBoostActivated.Raise();
    boostFill->SetColor(kGreen);
}

void UiBoostManager::ResetBoostBarColor() {
    boostFill->SetFillAmount(0);
    // The fill has to be 0 by now, or the routine would see a full bar and complete without
    // refilling.
    StartRoutine(IncreaseBoost());
    _boostFilled = false;
    _boostIsGreen = false;
    boostFill->SetColor(kWhite);
}

// Reaches the same state as a finished routine without waiting, and keeps the colour, so a boost
// already armed stays armed.
void UiBoostManager::FillBar() {
    boostFill->SetFillAmount(1);
    flash->SetEnabled(true);
    _boostFilled = true;
}

SF_REGISTER(UiBoostManager) {
    // The required references are the ones used without a null check; boostSpeed falls back to 0.
    t.Required("flash", &UiBoostManager::flash)
        .Required("playerBounceManager", &UiBoostManager::playerBounceManager)
        .Required("playerManager", &UiBoostManager::playerManager)
        .Required("boostFill", &UiBoostManager::boostFill)
        .Field("boostSpeed", &UiBoostManager::boostSpeed);
    t.Operation<&UiBoostManager::ActivateBoost>("ActivateBoost");
}

}  // namespace sf
