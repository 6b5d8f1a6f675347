#pragma once
// The service clients that game components call: analytics progression events, the social
// client's app activations, and the dependency check that switches analytics collection on.
// The app installs real clients (platform/services); tests install recording ones. With no
// client installed, calls do nothing.
#include <functional>
#include <string_view>

namespace sf {

enum class ProgressionStatus { Start, Complete, Fail };

class AnalyticsService {
public:
    virtual ~AnalyticsService() = default;
    virtual void Initialize() = 0;
    virtual void AddProgressionEvent(ProgressionStatus status, std::string_view progression1) = 0;
    virtual void AddProgressionEvent(ProgressionStatus status, std::string_view progression1,
                                     std::string_view progression2) = 0;
    // May be called from the dependency check's worker thread.
    virtual void SetCollectionEnabled(bool enabled) = 0;
};

class SocialService {
public:
    virtual ~SocialService() = default;
    virtual bool IsInitialized() const = 0;
    virtual void Init() = 0;  // readiness arrives later
    virtual void ActivateApp() = 0;
};

class DependencyService {
public:
    enum class Status { Available, Unavailable };
    virtual ~DependencyService() = default;
    // Completes on another thread; `done` runs there.
    virtual void CheckAndFixAsync(std::function<void(Status)> done) = 0;
};

class ServiceClients {
public:
    static AnalyticsService* Analytics();
    static SocialService* Social();
    static DependencyService* Dependencies();
    static void Install(AnalyticsService* analytics, SocialService* social, DependencyService* deps);
};

}  // namespace sf
