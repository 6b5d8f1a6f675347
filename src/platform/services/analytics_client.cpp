/*
 * Turns progression calls into small JSON objects queued in the outbox, and passes the collection
 * switch on to the uploader. Both AddProgressionEvent overloads funnel into Record, which checks
 * the name, serialises, stores, counts and then notifies the observer, in that order. Recording
 * consults neither the collection flag nor Initialize, so events queue up while collection is off.
 */
#include <nlohmann/json.hpp>

#include "platform/core/log.hpp"
#include "platform/services/services.hpp"

namespace sf {

AnalyticsClient::AnalyticsClient(EventOutbox& outbox, Uploader* uploader)
    : outbox_(outbox), uploader_(uploader) {
    // Nothing leaves the device until collection is switched on.
    if (uploader_) uploader_->SetSendingEnabled(collectionEnabled_);
}

void AnalyticsClient::Initialize() {
    // Counted before the early return, so repeated calls show up in InitializeCount.
    ++initializeCount_;
    if (initialized_) return;
    initialized_ = true;
    Log::Plain("analytics: ready, " + std::to_string(outbox_.Count()) +
               " events waiting in the outbox, collection " +
               (collectionEnabled_ ? "on" : "off until the dependency check finishes"));
}

bool AnalyticsClient::IsInitialized() const {
    return initialized_;
}
int AnalyticsClient::InitializeCount() const {
    return initializeCount_;
}

void AnalyticsClient::AddProgressionEvent(ProgressionStatus status, std::string_view progression1) {
    Record(status, progression1, std::nullopt);
}

void AnalyticsClient::AddProgressionEvent(ProgressionStatus status, std::string_view progression1,
                                          std::string_view progression2) {
    Record(status, progression1, progression2);
}

void AnalyticsClient::Record(ProgressionStatus status, std::string_view p1,
                             std::optional<std::string_view> p2) {
    if (p1.empty()) {
        Log::Error("analytics: a progression event (" + std::string(ToString(status)) +
                   ") without a progression1 name was refused");
        return;
    }
    // An empty second name counts as absent: ("World1", "") stores the same payload as the
    // one-name overload, and the observer gets nullopt.
    if (p2 && p2->empty()) p2.reset();
    // ordered_json keeps insertion order, so status comes first; plain json would sort
    // progression1 ahead of it.
    nlohmann::ordered_json payload = {{"status", std::string(ToString(status))},
                                      {"progression1", std::string(p1)}};
    if (p2) payload["progression2"] = std::string(*p2);
    // Text that is not UTF-8 is sent with replacement characters rather than refused.
    const std::string text = payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // An empty id means nothing was stored, so neither the counter nor the observer may see the
    // event.
    if (outbox_.Add("progression", text).empty()) return;  // the outbox said why
    ++eventsSent_;
    if (observer_) {
        // Runs on the recording thread, before Record returns, with owned copies of the names.
        observer_(
            ProgressionEvent{status, std::string(p1),
                             p2 ? std::optional<std::string>(std::string(*p2)) : std::nullopt});
    }
}

void AnalyticsClient::SetCollectionEnabled(bool enabled) {
    // exchange hands back the old value in the same atomic step, so only a real change is logged,
    // while the uploader is told on every call.
    const bool was = collectionEnabled_.exchange(enabled);
    if (uploader_) uploader_->SetSendingEnabled(enabled);
    if (was != enabled)
        Log::Plain(enabled ? "analytics: collection on" : "analytics: collection off");
}

bool AnalyticsClient::CollectionEnabled() const {
    return collectionEnabled_;
}
std::uint64_t AnalyticsClient::EventsSent() const {
    return eventsSent_;
}
void AnalyticsClient::SetObserver(Observer observer) {
    observer_ = std::move(observer);
}

}  // namespace sf
