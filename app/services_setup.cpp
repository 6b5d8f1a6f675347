/*
 * Picks the sound output, builds the service clients and lends them to the rest of the game.
 * SetUpServices puts the clients in one Impl, owned by the returned GameServices, while
 * ServiceClients and gServices receive plain pointers into it. ServicePump and CountServices work
 * through gServices and pass over a client that is null. The GameServices destructor withdraws
 * those pointers before the Impl is freed.
 */
#include "services_setup.hpp"

#include <cstdlib>

#include "platform/core/log.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/runtime/service_clients.hpp"
#include "platform/scene/audio_system.hpp"
#include "platform/services/services.hpp"

namespace sf {

struct GameServices::Impl {
    // Declared first so that it is destroyed last: the uploader and both clients are constructed
    // from this outbox.
    std::unique_ptr<EventOutbox> outbox;
    std::unique_ptr<Uploader> uploader;
    std::unique_ptr<AnalyticsClient> analytics;
    std::unique_ptr<SocialClient> social;
    DependencyChecker checker;
};

namespace {

// Not owned. Null before SetUpServices and after the GameServices destructor, so its users test it
// first.
GameServices::Impl* gServices = nullptr;

// Hands the clients their share of each frame: the uploader takes back finished requests and
// starts due ones; the social client's readiness arrives.
class ServicePump : public RuntimeSystem {
  public:
    explicit ServicePump(Runtime& rt) : rt_(rt) {}
    void LateFrame(float) override {
        if (!gServices) return;
        if (gServices->uploader) gServices->uploader->Pump(rt_.clock().unscaledTime);
        if (gServices->social) gServices->social->Pump();
    }

  private:
    Runtime& rt_;
};

const bool kPumpRegistered =
    RegisterRuntimeSystem(900, [](Runtime& rt) -> std::unique_ptr<RuntimeSystem> {
        return std::make_unique<ServicePump>(rt);
    });

constexpr double kExitFlushSeconds = 2.0;

}  // namespace

GameServices::GameServices(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {
    (void)kPumpRegistered;
}

// The checker is joined and the clients are uninstalled while the Impl still exists. The flush
// comes after that, and the members are freed once this body ends.
GameServices::~GameServices() {
    impl_->checker.Join();
    ServiceClients::Install(nullptr, nullptr, nullptr);
    gServices = nullptr;
    // An uploader is made only when there is an outbox, so Count needs no null test here.
    if (impl_->uploader && impl_->uploader->CanUpload() && impl_->outbox->Count() > 0)
        impl_->uploader->FlushBlocking(kExitFlushSeconds);
    if (impl_->outbox && impl_->outbox->Count() > 0)
        Log::Plain("analytics: " + std::to_string(impl_->outbox->Count()) +
                   " events wait in the outbox for a later run");
}

std::unique_ptr<GameServices> SetUpServices(const std::filesystem::path& saveDir, bool headless) {
    if (headless) {
        // An empty variable counts as unset and gives the null output.
        const char* wave = std::getenv("SF_AUDIO_WAVE_FILE");
        AudioSystem::SetDeviceOptions(wave && *wave ? AudioDeviceOptions::WaveFile(wave)
                                                    : AudioDeviceOptions::Null());
    } else {
        AudioSystem::SetDeviceOptions(AudioDeviceOptions{});
    }
    // The output opens on a thread of its own while the store, the content and the first scenes
    // load; the first sound source of the level takes it.
    AudioDevice::OpenAhead(AudioSystem::DeviceOptions());

    auto impl = std::make_unique<GameServices::Impl>();
    const ServiceSettings settings = ServiceSettings::Load(saveDir);
    impl->outbox = EventOutbox::Open(saveDir / "outbox.db", settings.maxOutboxEvents);
    // Without an outbox the set-up still succeeds: the analytics and social clients are installed
    // as null, and the checker is installed either way.
    if (impl->outbox) {
        impl->uploader = std::make_unique<Uploader>(*impl->outbox, settings);
        impl->analytics = std::make_unique<AnalyticsClient>(*impl->outbox, impl->uploader.get());
        impl->social = std::make_unique<SocialClient>(*impl->outbox);
    }
    ServiceClients::Install(impl->analytics.get(), impl->social.get(), &impl->checker);
    gServices = impl.get();
    return std::make_unique<GameServices>(std::move(impl));
}

ServiceCounts CountServices(Runtime& rt) {
    ServiceCounts c;
    if (AudioSystem* audio = rt.FindSystem<AudioSystem>()) c.soundsPlayed = audio->SoundsStarted();
    if (gServices && gServices->analytics) c.analyticsEvents = gServices->analytics->EventsSent();
    return c;
}

}  // namespace sf
