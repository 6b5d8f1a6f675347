/*
 * Connects the boost meter to the events that drive it: activation empties it and starts the slow
 * charge, and a full turn fills it in one go. Both paths end in OnBoostFilled. PlayerBounceManager
 * also calls IncreaseBoost to begin a new charge after spending one.
 */
#include "player/player_boost_manager.hpp"

#include "platform/content/reflect.hpp"
#include "platform/core/time.hpp"
#include "player/meter_charge.hpp"
#include "player/player_bounce_manager.hpp"
#include "player/player_manager.hpp"

namespace sf {

void PlayerBoostManager::Start() {
    playerManager->OnPlayerActivated.Add(this, &PlayerBoostManager::Initialize);
    playerBounceManager->OnPlayerRotates360Degrees.Add(this, &PlayerBoostManager::SetBoostToMaxValue);
}

void PlayerBoostManager::Initialize() {
    boost->SetValue(0);
    // ChargeMeter loops against the maximum, so it has to be set before the routine starts.
    boost->SetMaxValue(boostMaxValue);
    StartRoutine(IncreaseBoost());
}

Routine PlayerBoostManager::IncreaseBoost() { return ChargeMeter(boost, boostSpeed, OnBoostFilled); }

void PlayerBoostManager::SetBoostToMaxValue() { FillMeter(*boost, OnBoostFilled); }

SF_REGISTER(PlayerBoostManager) {
    t.Required("playerBounceManager", &PlayerBoostManager::playerBounceManager)
        .Required("playerManager", &PlayerBoostManager::playerManager)
        .Required("boost", &PlayerBoostManager::boost)
        .Field("boostMaxValue", &PlayerBoostManager::boostMaxValue)
        .Field("boostSpeed", &PlayerBoostManager::boostSpeed);
}

}  // namespace sf
