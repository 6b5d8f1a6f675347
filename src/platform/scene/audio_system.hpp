#pragma once
// AudioSystem: the runtime's sound. It owns the audio device (opened the first time a clip or a
// source needs it, so a runtime that plays nothing never opens one), keeps every clip loaded
// from content once by its path, and applies mixer changes to playing voices once per frame.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/audio/audio.hpp"
#include "platform/runtime/runtime.hpp"

namespace sf {

class AudioSystem : public RuntimeSystem {
  public:
    explicit AudioSystem(Runtime& runtime);
    ~AudioSystem() override;

    // The output every later device opens with (the app chooses once, before the Runtime is
    // made: the system's output with a window, the null output when headless, a wave file for
    // tests that listen to the mix). Until something is chosen: the null output.
    static void SetDeviceOptions(const AudioDeviceOptions& options);
    static AudioDeviceOptions DeviceOptions();

    // The current runtime's sound system; null without a runtime.
    static AudioSystem* Current();

    AudioDevice& Device();  // opens it on first use

    // A clip by its path in the content folder ("sounds/coin.wav"), decoded once and shared.
    // Null with a message naming the file when it cannot be loaded.
    std::shared_ptr<AudioClip> Clip(const std::string& relativePath, std::string* error);

    // Sounds started (Play and one-shots), silent device included.
    std::uint64_t SoundsStarted() const;

    // Clips loaded and kept for the next Clip call.
    std::size_t ClipsKept() const;

    void LateFrame(float dt) override;
    // In the background every sound stops where it is (the output too) and plays on when the
    // app comes back.
    void ApplicationBackground(bool inBackground) override;
    // Lets go of clips that no source holds.
    void LowMemory() override;

  private:
    Runtime& runtime_;
    std::unique_ptr<AudioDevice> device_;
    std::map<std::string, std::shared_ptr<AudioClip>, std::less<>> clips_;
};

}  // namespace sf
