#pragma once
// The game's outside services and sound output, set up by the app before the Runtime is made:
// the analytics, social and dependency-check clients (with their outbox in the save folder and
// the uploader when services.json or the environment names a collector), and the audio output.
#include <cstdint>
#include <filesystem>
#include <memory>

namespace sf {

class Runtime;

// Owns the installed service clients; keep it alive until the Runtime has gone. Destroying it
// waits for the dependency check, sends what it can in a short flush and uninstalls the clients.
class GameServices {
  public:
    struct Impl;
    explicit GameServices(std::unique_ptr<Impl> impl);
    ~GameServices();
    GameServices(const GameServices&) = delete;
    GameServices& operator=(const GameServices&) = delete;

  private:
    std::unique_ptr<Impl> impl_;
};

// Headless runs play into OpenAL Soft's null output, or into a wave file when the environment
// variable SF_AUDIO_WAVE_FILE names one (tests that listen to the mix); windowed runs use the
// system's sound output.
std::unique_ptr<GameServices> SetUpServices(const std::filesystem::path& saveDir, bool headless);

struct ServiceCounts {
    std::uint64_t soundsPlayed = 0;
    std::uint64_t analyticsEvents = 0;
};
ServiceCounts CountServices(Runtime& rt);

}  // namespace sf
