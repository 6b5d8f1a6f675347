#include "platform/scene/audio_system.hpp"

#include <mutex>

#include "platform/core/log.hpp"

namespace sf {
namespace {

std::mutex gOptionsMutex;
// Until the app chooses (tests, tools), runtimes mix into OpenAL Soft's null output.
AudioDeviceOptions gOptions = AudioDeviceOptions::Null();

// Between physics (100) and drawing (300).
const bool kRegistered =
    RegisterRuntimeSystem(200, [](Runtime& rt) -> std::unique_ptr<RuntimeSystem> {
        return std::make_unique<AudioSystem>(rt);
    });

}  // namespace

AudioSystem::AudioSystem(Runtime& runtime) : runtime_(runtime) {
    (void)kRegistered;
}

// Clips go before the device closes, so their buffers are handed back while it is open.
AudioSystem::~AudioSystem() {
    clips_.clear();
}

void AudioSystem::SetDeviceOptions(const AudioDeviceOptions& options) {
    std::lock_guard lock(gOptionsMutex);
    gOptions = options;
}

AudioDeviceOptions AudioSystem::DeviceOptions() {
    std::lock_guard lock(gOptionsMutex);
    return gOptions;
}

AudioSystem* AudioSystem::Current() {
    Runtime* rt = Runtime::Current();
    return rt ? rt->FindSystem<AudioSystem>() : nullptr;
}

AudioDevice& AudioSystem::Device() {
    if (!device_) device_ = AudioDevice::Open(DeviceOptions());
    return *device_;
}

std::shared_ptr<AudioClip> AudioSystem::Clip(const std::string& relativePath, std::string* error) {
    if (auto it = clips_.find(relativePath); it != clips_.end()) return it->second;
    std::string why;
    auto clip = AudioClip::Load(Device(), runtime_.content().Resolve(relativePath), &why);
    if (!clip) {
        if (error) *error = why;
        return nullptr;
    }
    clips_.emplace(relativePath, clip);
    return clip;
}

std::uint64_t AudioSystem::SoundsStarted() const {
    return device_ ? device_->SoundsStarted() : 0;
}

void AudioSystem::LateFrame(float) {
    if (device_) device_->Update();
}

void AudioSystem::ApplicationBackground(bool inBackground) {
    if (!device_) return;
    if (inBackground) {
        device_->Pause();
    } else {
        device_->Resume();
    }
}

void AudioSystem::LowMemory() {
    // A clip that no source holds is loaded again by the next Clip call.
    std::size_t dropped = 0;
    for (auto it = clips_.begin(); it != clips_.end();) {
        if (it->second.use_count() == 1) {
            it = clips_.erase(it);
            ++dropped;
        } else {
            ++it;
        }
    }
    if (dropped > 0) Log::Plain("low memory: " + std::to_string(dropped) + " sound clip(s) no one plays were let go");
}

std::size_t AudioSystem::ClipsKept() const { return clips_.size(); }

}  // namespace sf
