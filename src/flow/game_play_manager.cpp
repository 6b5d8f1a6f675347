/*
 * Subscribes the clock to the win and to the home panel's tap, with _gameStarted deciding whether
 * a win may still stop time, and sets the frame pacing and scene survival of two small components.
 */
#include "flow/game_play_manager.hpp"

#include "platform/content/reflect.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/runtime/singleton.hpp"

namespace sf {

void GamePlayManager::Start() {
    _gameStarted = false;
    if (holdClockUntilTap) Time::SetHeld(true);
    gameEvents->OnPlayerWon.Add(this, &GamePlayManager::PauseGame);
    uiHome->OnTapToPlay.Add(this, &GamePlayManager::UnPauseGame);
}

void GamePlayManager::PauseGame() {
    if (!_gameStarted) Time::SetTimeScale(0);
}

void GamePlayManager::UnPauseGame() {
    _gameStarted = true;
    // The hold and the time scale stop the clock separately, so both are undone: after a win
    // before the tap, releasing the hold alone would leave the scale at 0. OnGameUnpaused comes
    // last, so its subscribers find both already set.
    Time::SetHeld(false);
    Time::SetTimeScale(1);
    OnGameUnpaused.Raise();
}

void GamePlayManager::LoadNextLevel() { Scenes::Load(2); }

void GameSettings::SetUp() {
    // A later duplicate returns here and leaves the frame pacing alone.
    if (!RegisterFirstOrDestroySelf(Instance, this)) return;
    Time::SetTargetFrameRate(GameSettings::kTargetFrameRate);
    Time::SetVSyncCount(0);
}

void PersistentRoot::SetUp() { gameObject().MarkSurvivesSceneLoad(); }



SF_REGISTER(GamePlayManager) {
    t.Required("uiHome", &sf::GamePlayManager::uiHome)
        .Required("gameEvents", &sf::GamePlayManager::gameEvents)
        .Field("holdClockUntilTap", &sf::GamePlayManager::holdClockUntilTap);
    t.Operation<&sf::GamePlayManager::LoadNextLevel>("LoadNextLevel");
}
SF_REGISTER(GameSettings) {}
SF_REGISTER(PersistentRoot) {}

}  // namespace sf
