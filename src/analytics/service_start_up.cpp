/*
 * Brings up the analytics and social clients from components that outlive their scene. Each looks
 * its client up through ServiceClients and does without it when there is none. The social client
 * may be asked for in set-up or on a resume, with initCalled shared between the two paths, while
 * the dependency check waits for Start and ends in a callback.
 */
#include "analytics/service_start_up.hpp"

#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/content/reflect.hpp"
#include "platform/runtime/service_clients.hpp"
#include "platform/runtime/singleton.hpp"

namespace sf {

void GAInitializer::SetUp() {
    RegisterNewestDestroyEarlier(instance, this);
    gameObject().MarkSurvivesSceneLoad();
    if (AnalyticsService* a = ServiceClients::Analytics()) a->Initialize();
}

void FacebookTracker::SetUp() {
    if (!instance) {
        instance = this;
        gameObject().MarkSurvivesSceneLoad();
    } else {
        Destroy(&gameObject());
    }
    // A copy about to go still asks, while the client has not finished initialising.
    SocialService* social = ServiceClients::Social();
    if (social && !social->IsInitialized() && !initCalled) InitClient();
}

// Both callers have already found the social client present, so it is used here without a check.
void FacebookTracker::InitClient() {
    ServiceClients::Social()->Init();
    initCalled = true;
}

void FacebookTracker::ApplicationPause(bool pause) {
    Log::Plain(std::string("OnApplicationPause: ") + (pause ? "True" : "False"));
    if (pause) return;
    SocialService* social = ServiceClients::Social();
    if (!social) return;
    if (social->IsInitialized()) {
        social->ActivateApp();
        return;
    }
    if (!initCalled) InitClient();
    StartRoutine(ActivateEvent());
}

// The condition looks the client up again each time it is tested, so the wait also covers a client
// that is absent for a while.
Routine FacebookTracker::ActivateEvent() {
    co_await WaitUntil{[] {
        SocialService* social = ServiceClients::Social();
        return social && social->IsInitialized();
    }};
    ServiceClients::Social()->ActivateApp();
}

void FirebaseInitializer::SetUp() {
    RegisterNewestDestroyEarlier(instance, this);
    gameObject().MarkSurvivesSceneLoad();
}

void FirebaseInitializer::Start() {
    DependencyService* deps = ServiceClients::Dependencies();
    if (!deps) return;
    // Runs on the check's own thread: it touches no game state, only the client's switch.
    AnalyticsService* analytics = ServiceClients::Analytics();
    // The client is captured before the check starts, so the callback does no lookup of its own on
    // the other thread.
    deps->CheckAndFixAsync([analytics](DependencyService::Status) {
        if (analytics) analytics->SetCollectionEnabled(true);
    });
}

SF_REGISTER(GAInitializer) {}
SF_REGISTER(FacebookTracker) {}
SF_REGISTER(FirebaseInitializer) {}

}  // namespace sf
