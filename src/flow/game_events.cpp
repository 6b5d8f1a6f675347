#include "flow/game_events.hpp"

#include "analytics/ga_data_event_manager.hpp"
#include "flow/save_data.hpp"
#include "platform/core/log.hpp"
#include "platform/content/reflect.hpp"

namespace sf {

namespace {
// The saved level number as decimal text. A scene without SaveData (a content fault) still
// plays: the level reads as the store's default and the fault is reported.
std::string LevelText() {
    if (SaveData* save = SaveData::Instance.Get()) return std::to_string(save->GetLevel());
    Log::Error("no SaveData is registered: the round is reported with the default level 1");
    return "1";
}

GADataEventManager* Analytics() {
    GADataEventManager* a = GADataEventManager::instance.Get();
    if (!a) Log::Error("no GADataEventManager is registered: the round event is not reported");
    return a;
}
}  // namespace

void GameEvents::StartRound() {
    std::string text = LevelText();
    if (GADataEventManager* a = Analytics()) a->GAStartEvent(text);
    OnGameStarted.Raise();
}

void GameEvents::EndRound(bool win) {
    if (_roundIsOver) return;
    _roundIsOver = true;
    std::string text = LevelText();
    if (GADataEventManager* a = Analytics()) a->GACompleteEvent(text, win);
    if (win)
        OnPlayerWon.Raise();
    else
        OnPlayerLost.Raise();
}

void GameEvents::LoseBy(const std::string& reason) {
    if (_roundIsOver) return;
    _loseReason = reason;
    EndRound(false);
}

SF_REGISTER(GameEvents) {
    t.Operation<&sf::GameEvents::StartRound>("StartRound")
        .Operation<&sf::GameEvents::EndRound>("EndRound")
        .Operation<&sf::GameEvents::LoseBy>("LoseBy");
}

}  // namespace sf
