#pragma once
// GamePlayManager: the pause gate. The first tap on the home panel sets the time scale to 1
// and raises OnGameUnpaused; a round won before that tap stops the clock. With
// `holdClockUntilTap` the game clock stands still from the scene's start until that tap, so no
// time passes (no fills, no waits, no physics) while the home panel waits; developer time-scale
// keys cannot start it either.
#include "flow/game_events.hpp"
#include "platform/core/component.hpp"
#include "platform/core/event.hpp"
#include "ui/ui_home_manager.hpp"

namespace sf {

class GamePlayManager : public Component {
public:
    Event<> OnGameUnpaused;
    Ref<UiHomeManager> uiHome;
    Ref<GameEvents> gameEvents;
    bool holdClockUntilTap = false;

    void LoadNextLevel();  // build index 2, whatever the saved level number
    void Start() override;

private:
    void PauseGame();
    void UnPauseGame();
    bool _gameStarted = false;
};

// GameSettings: asks for 60 frames per second without vertical sync (first one wins).
class GameSettings : public Component {
public:
    // The frame rate the game asks for, in play and in the run a headless test steps.
    static constexpr int kTargetFrameRate = 60;
    static inline Ref<GameSettings> Instance;
    void SetUp() override;
};

// PersistentRoot: keeps its object, and everything under it, across scene loads.
class PersistentRoot : public Component {
public:
    void SetUp() override;
};

}  // namespace sf
