// The lift bar.
#include "ui/ui_lift_manager.hpp"
#include "platform/content/reflect.hpp"
#include "platform/core/time.hpp"
#include "platform/scene/ui.hpp"
#include "player/player_bounce_manager.hpp"
#include "player/player_lift_manager.hpp"
#include "player/player_manager.hpp"
#include "ui/bar_fill.hpp"

namespace sf {

using namespace bar_fill;

void UiLiftManager::SetUp() {
    playerLiftManager->OnLiftUsed.Add(this, &UiLiftManager::OnLiftUsed);
    playerManager->OnPlayerActivated.Add(this, &UiLiftManager::OnPlayerActivated);
    liftFill->SetFillAmount(0);
    playerBounceManager->OnPlayerRotates360Degrees.Add(this, &UiLiftManager::FillLift);
}

void UiLiftManager::OnPlayerActivated() { StartRoutine(IncreaseLift()); }

Routine UiLiftManager::IncreaseLift() {
    return FillImage(liftFill, flash, liftSpeed, [this] { OnBoostFilled(); });
}

void UiLiftManager::OnBoostFilled() {
    _boostFlag = true;
    flash->SetEnabled(true);
}

void UiLiftManager::ActivateLift() {
    if (!_boostFlag) return;
    // The lift answers at once with OnLiftUsed when it pushes. When it cannot (no foot has
    // landed yet) the bar stays full and armed: a tap that did nothing must not use it up.
    _liftAnswered = false;
    OnLiftActivated.Raise();
    if (_liftAnswered) _boostFlag = false;
}

void UiLiftManager::OnLiftUsed() {
    _liftAnswered = true;
    liftFill->SetFillAmount(0);
    StartRoutine(IncreaseLift());
}

void UiLiftManager::FillLift() {
    liftFill->SetFillAmount(1);
    OnBoostFilled();
}

SF_REGISTER(UiLiftManager) {
    t.Required("playerLiftManager", &UiLiftManager::playerLiftManager)
        .Required("playerManager", &UiLiftManager::playerManager)
        .Required("playerBounceManager", &UiLiftManager::playerBounceManager)
        .Required("flash", &UiLiftManager::flash)
        .Required("liftFill", &UiLiftManager::liftFill)
        .Field("liftSpeed", &UiLiftManager::liftSpeed);
    t.Operation<&UiLiftManager::ActivateLift>("ActivateLift");
}

}  // namespace sf
