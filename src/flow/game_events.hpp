#pragma once
// GameEvents: a round starts, and ends at most once, as won or lost; both are reported to
// analytics with the saved level number.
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

    bool RoundIsOver() const { return _roundIsOver; }

private:
    bool _roundIsOver = false;
};

}  // namespace sf
