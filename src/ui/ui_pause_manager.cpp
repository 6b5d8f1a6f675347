/*
 * Pauses and resumes the game from the app's focus and the back key, both polled each frame. Two
 * flags bound the round: the home panel's tap sets one, a win or a loss sets the other, and
 * nothing here clears them again. Pause and Resume work as a pair around a hold on the game clock.
 */
#include "ui/ui_pause_manager.hpp"

#include "flow/game_events.hpp"
#include "platform/core/input.hpp"
#include "platform/content/reflect.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/core/time.hpp"
#include "ui/ui_home_manager.hpp"

namespace sf {

void UiPauseManager::Start() {
    if (pausePanel) pausePanel->SetActive(false);
    if (uiHome) uiHome->OnTapToPlay.Add(this, [this] { _roundStarted = true; });
    if (gameEvents) {
        gameEvents->OnPlayerWon.Add(this, [this] { _roundOver = true; });
        gameEvents->OnPlayerLost.Add(this, [this] { _roundOver = true; });
    }
}

void UiPauseManager::Update() {
    // Before the first tap the home panel already waits for one; after the round, the result.
    if (Application::WentToBackground() && RoundInPlay()) Pause();
    if (BackPressed()) Back();
}

// The phone's back key; on a desktop Escape, and P during a round.
bool UiPauseManager::BackPressed() const {
    return Input::GetKeyDown(Key::Back) || Input::GetKeyDown(Key::Escape) ||
           (RoundInPlay() && Input::GetKeyDown(Key::P));
}

void UiPauseManager::Pause() {
    if (_paused) return;
    _paused = true;
    // The clock may already be held by something else. Remembering that lets Resume restore the
    // earlier state and not release a hold it did not make; the early return keeps a second Pause
    // from overwriting it with true.
    _wasHeld = Time::Held();
    Time::SetHeld(true);
    if (pausePanel) pausePanel->SetActive(true);
}

void UiPauseManager::Resume() {
    if (!_paused) return;
    _paused = false;
    Time::SetHeld(_wasHeld);
    if (pausePanel) pausePanel->SetActive(false);
}

bool UiPauseManager::Back() {
    if (_paused) {
        Resume();
        return true;
    }
    for (auto it = panels.rbegin(); it != panels.rend(); ++it) {
        GameObject* panel = it->Get();
        // Empty references and panels not active in the hierarchy are passed over, so one press
        // closes one visible panel.
        if (panel && panel->activeInHierarchy()) {
            panel->SetActive(false);
            return true;
        }
    }
    if (!RoundInPlay()) return false;
    Pause();
    return true;
}

SF_REGISTER(UiPauseManager) {
    t.Field("pausePanel", &UiPauseManager::pausePanel)
        .Field("panels", &UiPauseManager::panels)
        .Field("uiHome", &UiPauseManager::uiHome)
        .Field("gameEvents", &UiPauseManager::gameEvents);
    t.Operation<&UiPauseManager::Pause>("Pause").Operation<&UiPauseManager::Resume>("Resume");
}

}  // namespace sf
