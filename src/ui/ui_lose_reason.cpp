/*
 * Listens for the lost-round event and, when it is raised, matches the recorded reason against the
 * authored entries to choose the label's text.
 */
#include "ui/ui_lose_reason.hpp"

#include "flow/game_events.hpp"
#include "platform/scene/ui.hpp"

namespace sf {

void UiLoseReason::Start() {
    if (gameEvents) gameEvents->OnPlayerLost.Add(this, &UiLoseReason::ShowReason);
}

const std::string& UiLoseReason::TextFor(const std::string& reason) const {
    // The first match wins, so a later entry with the same reason is never reached.
    for (const LoseReasonText& r : reasons)
        if (!reason.empty() && r.reason == reason) return r.text;
    return otherwise;
}

void UiLoseReason::ShowReason() {
    if (label && gameEvents) label->SetText(TextFor(gameEvents->LoseReason()));
}

SF_REGISTER(UiLoseReason) {
    t.Field("gameEvents", &UiLoseReason::gameEvents)
        .Field("label", &UiLoseReason::label)
        .Field("reasons", &UiLoseReason::reasons)
        .Field("otherwise", &UiLoseReason::otherwise);
}

}  // namespace sf
