/*
 * Turns player events and a watched count into vibration pulses. Start subscribes to the boost,
 * the lift and the win, while FixedUpdate polls jumpsCount for plain bounces. Both ways end in
 * PulseIfOn, which reads the setting at each pulse, so a changed setting counts from the next one.
 * _bouncesSeen links the polling with BoostedBounce.
 */
#include "flow/haptics_manager.hpp"

#include "flow/game_events.hpp"
#include "flow/pref_keys.hpp"
#include "flow/save_data.hpp"
#include "platform/render/haptics.hpp"
#include "platform/content/reflect.hpp"
#include "player/player_bounce_manager.hpp"
#include "player/player_lift_manager.hpp"

namespace sf {

bool HapticsManager::VibrationOn() {
    SaveData* save = SaveData::Instance.Get();
    // Without a SaveData, vibration counts as off.
    return save && save->GetSettingState(PrefKeys::Setting::Vibration) == 1;
}

void HapticsManager::Start() {
    // Starts from the present count, so one already above 0 is not taken for a new bounce.
    if (jumpsCount) _bouncesSeen = jumpsCount->Value();
    if (bounceManager) bounceManager->OnPlayerHitGroundWithBoost.Add(this, &HapticsManager::BoostedBounce);
    if (liftManager) liftManager->OnLiftUsed.Add(this, [this] { PulseIfOn(liftStrength, liftMilliseconds); });
    if (gameEvents) gameEvents->OnPlayerWon.Add(this, [this] { PulseIfOn(winStrength, winMilliseconds); });
}

// Bounces land in the contact notifications of a step; the count they raise is seen at the next.
void HapticsManager::FixedUpdate() {
    if (!jumpsCount) return;
    const float bounces = jumpsCount->Value();
    // One pulse for a step, however far the count rose: 3 to 5 gives a single pulse. After a reset
    // from 7 to 0 the next bounce, 1, pulses again because the seen value follows the count down.
    if (bounces > _bouncesSeen) PulseIfOn(bounceStrength, bounceMilliseconds);
    _bouncesSeen = bounces;  // also a count set back to 0 for a new round
}

// A boosted bounce has its own, stronger pulse instead of the bounce's.
void HapticsManager::BoostedBounce() {
    // Marks the rise as seen: if the count has gone from 4 to 5 by now, the next FixedUpdate
    // compares 5 with 5 and sends no second pulse.
    if (jumpsCount) _bouncesSeen = jumpsCount->Value();
    PulseIfOn(boostStrength, boostMilliseconds);
}

void HapticsManager::PulseIfOn(float strength, int milliseconds) {
    if (VibrationOn()) Haptics::Pulse(strength, milliseconds);
}

SF_REGISTER(HapticsManager) {
    t.Field("bounceManager", &HapticsManager::bounceManager)
        .Field("liftManager", &HapticsManager::liftManager)
        .Field("gameEvents", &HapticsManager::gameEvents)
        .Field("jumpsCount", &HapticsManager::jumpsCount)
        .Field("bounceStrength", &HapticsManager::bounceStrength).Range(0, 1)
        .Field("bounceMilliseconds", &HapticsManager::bounceMilliseconds).Range(0, 5000)
        .Field("boostStrength", &HapticsManager::boostStrength).Range(0, 1)
        .Field("boostMilliseconds", &HapticsManager::boostMilliseconds).Range(0, 5000)
        .Field("liftStrength", &HapticsManager::liftStrength).Range(0, 1)
        .Field("liftMilliseconds", &HapticsManager::liftMilliseconds).Range(0, 5000)
        .Field("winStrength", &HapticsManager::winStrength).Range(0, 1)
        .Field("winMilliseconds", &HapticsManager::winMilliseconds).Range(0, 5000);
}

}  // namespace sf
