#pragma once
// GameEvents: a round starts, and ends at most once, as won or lost; both are reported to
// analytics with the saved level number. A hazard ends it through LoseBy, which records what
// ended it ("spikes", "pit", ...) for the lose panel to say.
#include <string>

#include "platform/core/component.hpp"
#include "platform/core/event.hpp"

namespace sf {

class GameEvents : public Component {
public:
    Event<> OnGameStarted;
    Event<> OnPlayerWon;
    Event<> OnPlayerLost;

    void StartRound();
    void EndRound(bool win);
    // Records `reason` and ends the round as lost; a round already over keeps what ended it.
    void LoseBy(const std::string& reason);

    bool RoundIsOver() const { return _roundIsOver; }
    // What ended a lost round when a hazard said so; empty otherwise.
    const std::string& LoseReason() const { return _loseReason; }

private:
    bool _roundIsOver = false;
    std::string _loseReason;
};

}  // namespace sf
