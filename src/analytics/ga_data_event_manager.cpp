/*
 * Reports the start and end of a round as progression events to the analytics client. The client
 * is looked up on each call, so with none present the report is dropped silently.
 */
#include "analytics/ga_data_event_manager.hpp"

#include "platform/core/game_object.hpp"
#include "platform/content/reflect.hpp"
#include "platform/runtime/service_clients.hpp"
#include "platform/runtime/singleton.hpp"

namespace sf {

void GADataEventManager::SetUp() {
    if (RegisterFirstOrDestroySelf(instance, this)) gameObject().MarkSurvivesSceneLoad();
}

void GADataEventManager::GAStartEvent(const std::string& _levelIndex) {
    if (AnalyticsService* a = ServiceClients::Analytics())
        a->AddProgressionEvent(ProgressionStatus::Start, "Started Level: " + _levelIndex);
}

// winRound only picks the last string: a lost round is still sent with the status Complete.
void GADataEventManager::GACompleteEvent(const std::string& _levelIndex, bool winRound) {
    if (AnalyticsService* a = ServiceClients::Analytics())
        a->AddProgressionEvent(ProgressionStatus::Complete, "Completed Level: " + _levelIndex,
                               winRound ? "Won" : "Lost");
}

SF_REGISTER(GADataEventManager) {
    t.Operation<&GADataEventManager::GAStartEvent>("GAStartEvent");
}

}  // namespace sf
