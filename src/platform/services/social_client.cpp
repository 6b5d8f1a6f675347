/*
 * Imitates a service that takes some Pump calls to become ready after Init, and records app
 * activations in the outbox. Activations that come earlier are only counted; the Pump that ends
 * the wait queues them.
 */
#include <algorithm>

#include "platform/core/log.hpp"
#include "platform/services/services.hpp"

namespace sf {

SocialClient::SocialClient(EventOutbox& outbox) : outbox_(outbox) {}

bool SocialClient::IsInitialized() const {
    return initialized_;
}
int SocialClient::InitCalls() const {
    return initCalls_;
}
int SocialClient::ActivationsQueued() const {
    return activationsQueued_;
}

void SocialClient::SetInitDelayPumps(int pumps) {
    // At least 1, so readiness comes from a Pump and not from Init. A countdown already running
    // keeps its length.
    delayPumps_ = std::max(1, pumps);
}

void SocialClient::Init() {
    ++initCalls_;
    if (initialized_ || pending_) return;
    pending_ = true;
    pumpsLeft_ = delayPumps_;
}

void SocialClient::Pump() {
    if (!pending_) return;
    if (--pumpsLeft_ > 0) return;
    pending_ = false;
    initialized_ = true;
    Log::Plain("social: ready");
    for (; heldActivations_ > 0; --heldActivations_) QueueActivation();
}

void SocialClient::ActivateApp() {
    if (!initialized_) {
        // Held, not lost: the Pump that makes the service ready queues it.
        ++heldActivations_;
        if (!pending_) {
            Log::Warning(
                "social: app activation before Init; it is held until the service is ready");
        }
        return;
    }
    QueueActivation();
}

void SocialClient::QueueActivation() {
    // An empty result from Add is not counted as queued.
    if (!outbox_.Add("app_activation", "{}").empty()) ++activationsQueued_;
}

}  // namespace sf
