#pragma once
// UiPauseManager: the pause panel and the phone's back key.
//
// Going to the background in the middle of a round pauses it: the game clock is held and the
// pause panel shows, so a player coming back finds the game paused and resumes it with a tap on
// the panel (the runtime itself stops the sound and stores progress while the app is away).
// The back key closes the topmost open panel of `panels` (the last active one in the list);
// with none open it pauses a round in play, and on the pause panel it resumes. On a desktop,
// Escape is the back key, and so is P during a round; a window that loses the focus or is
// minimised is the app going to the background.
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/game_object.hpp"

namespace sf {

class UiHomeManager;
class GameEvents;

class UiPauseManager : public Component {
public:
    Ref<GameObject> pausePanel;
    std::vector<Ref<GameObject>> panels;  // closed by the back key, the last listed first
    Ref<UiHomeManager> uiHome;            // the round is in play from its first tap...
    Ref<GameEvents> gameEvents;           // ...until it is won or lost

    void Start() override;
    void Update() override;

    void Pause();
    void Resume();  // bound to the pause panel's tap
    bool Paused() const { return _paused; }
    bool RoundInPlay() const { return _roundStarted && !_roundOver; }
    // The back key's work; false when it had nothing to do.
    bool Back();

private:
    bool BackPressed() const;
    bool _paused = false;
    bool _wasHeld = false;
    bool _roundStarted = false;
    bool _roundOver = false;
};

}  // namespace sf
