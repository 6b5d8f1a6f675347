// The boost and lift bars.
#include "platform/content/reflect.hpp"
#include "platform/core/time.hpp"
#include "platform/scene/ui.hpp"
#include "player/player_bounce_manager.hpp"
#include "player/player_lift_manager.hpp"
#include "player/player_manager.hpp"
#include "ui/ui_boost_manager.hpp"
#include "ui/ui_lift_manager.hpp"

namespace sf {

namespace {
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kGreen{0, 1, 0, 1};

// The bars' fill: the flash goes off, then the fill grows a step at the end of every frame until
// it is full, when `full` runs.
template <class Full>
Routine FillImage(Ref<Image> fill, Ref<Image> flash, float speed, Full full) {
    // Runs before the first test of the loop, so even a bar that is already full has its flash
    // switched off before `full` can switch it on again.
    flash->SetEnabled(false);
    while (fill->FillAmount() < 1) {
        // The step follows frame time: at speed 0.5 a bar takes about two seconds from empty,
        // whatever the frame rate. At speed 0 the loop adds nothing and ends only if other code
        // fills the bar.
        fill->SetFillAmount(fill->FillAmount() + Time::DeltaTime() * speed);
        co_await WaitEndOfFrame{};
    }
    full();
}
}  // namespace

// ---- Boost bar ----------------------------------------------------------------------------

void UiBoostManager::SetUp() {
    // The references are used without null checks, here and in the handlers, so content has to set
    // them.
    boostFill->SetFillAmount(0);
    playerManager->OnPlayerActivated.Add(this, &UiBoostManager::OnPlayerActivated);
    playerBounceManager->OnPlayerHitGroundWithBoost.Add(this, &UiBoostManager::ResetBoostBarColor);
    playerBounceManager->OnPlayerRotates360Degrees.Add(this, &UiBoostManager::FillBar);
}

void UiBoostManager::OnPlayerActivated() { StartRoutine(IncreaseBoost()); }

Routine UiBoostManager::IncreaseBoost() {
    return FillImage(boostFill, flash, boostSpeed, [this] {
        flash->SetEnabled(true);
        // Only this flag lets a tap arm the boost; the fill amount itself is not consulted.
        _boostFilled = true;
    });
}

void UiBoostManager::ActivateBoost() {
    // Disarming leaves _boostFilled set, so the bar stays full and the next tap can arm it again.
    if (_boostIsGreen) {
        _boostIsGreen = false;
        OnBoostDeactivated.Raise();
        boostFill->SetColor(kWhite);
        return;
    }
    if (!_boostFilled) return;
    // Set before the event, so a listener that asks boostIsGreen() already gets the new state.
    _boostIsGreen = true;
    OnBoostActivated.Raise();
    boostFill->SetColor(kGreen);
}

void UiBoostManager::ResetBoostBarColor() {
    // Emptied before the routine starts: FillImage would take a bar still at 1 as full and run its
    // completion at once.
    boostFill->SetFillAmount(0);
    StartRoutine(IncreaseBoost());
    _boostFilled = false;
    // The boost ends here without OnBoostDeactivated, which is raised only by a disarming tap.
    _boostIsGreen = false;
    boostFill->SetColor(kWhite);
}

void UiBoostManager::FillBar() {
    // A fill routine still running finds the amount at 1 on its next test and finishes, setting
    // the same flash and flag again. The colour is left alone, so an armed bar stays green.
    boostFill->SetFillAmount(1);
    flash->SetEnabled(true);
    _boostFilled = true;
}

// ---- Lift bar -----------------------------------------------------------------------------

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

// Shared by the fill routine and FillLift, so both ways of filling the bar arm it alike; a
// repeated call changes nothing.
void UiLiftManager::OnBoostFilled() {
    _boostFlag = true;
    flash->SetEnabled(true);
}

void UiLiftManager::ActivateLift() {
    if (!_boostFlag) return;
    // The lift answers at once with OnLiftUsed when it pushes. When it cannot (no foot has
    // landed yet) the bar stays full and armed: a tap that did nothing must not use it up.
    _liftAnswered = false;
    // OnLiftUsed runs inside this call when the lift pushes, which is how _liftAnswered can be
    // true on the next line.
    OnLiftActivated.Raise();
    if (_liftAnswered) _boostFlag = false;
}

void UiLiftManager::OnLiftUsed() {
    _liftAnswered = true;
    liftFill->SetFillAmount(0);
    // The refill starts from 0 and so waits for at least one end of frame; it cannot arm the bar
    // before ActivateLift has cleared _boostFlag.
    StartRoutine(IncreaseLift());
}

void UiLiftManager::FillLift() {
    // Writing 1 also ends a running refill at its next test, which then calls OnBoostFilled once
    // more without effect.
    liftFill->SetFillAmount(1);
    OnBoostFilled();
}

SF_REGISTER(UiBoostManager) {
    t.Field("flash", &UiBoostManager::flash)
        .Field("playerBounceManager", &UiBoostManager::playerBounceManager)
        .Field("playerManager", &UiBoostManager::playerManager)
        .Field("boostFill", &UiBoostManager::boostFill)
        .Field("boostSpeed", &UiBoostManager::boostSpeed);
    t.Operation<&UiBoostManager::ActivateBoost>("ActivateBoost");
}
SF_REGISTER(UiLiftManager) {
    t.Field("playerLiftManager", &UiLiftManager::playerLiftManager)
        .Field("playerManager", &UiLiftManager::playerManager)
        .Field("playerBounceManager", &UiLiftManager::playerBounceManager)
        .Field("flash", &UiLiftManager::flash)
        .Field("liftFill", &UiLiftManager::liftFill)
        .Field("liftSpeed", &UiLiftManager::liftSpeed);
    t.Operation<&UiLiftManager::ActivateLift>("ActivateLift");
}

}  // namespace sf
