/*
 * Passes vibration pulses from game code to whichever service is installed, and implements the one
 * that drives a real device through SDL. Haptics::Pulse forwards through one global pointer that
 * does not own its target, so a service must be uninstalled before it is destroyed. SdlHaptics
 * picks its device once, in the constructor; later pulses use that device or return at once.
 */
#include "platform/render/haptics.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/log.hpp"

namespace sf {
namespace {
HapticsService* gHaptics = nullptr;
}  // namespace

HapticsService* Haptics::Current() { return gHaptics; }
void Haptics::Install(HapticsService* service) { gHaptics = service; }
void Haptics::Pulse(float strength, int milliseconds) {
    if (gHaptics) gHaptics->Pulse(strength, milliseconds);
}

struct SdlHaptics::Impl {
    bool started = false;
    SDL_Haptic* device = nullptr;
};

SdlHaptics::SdlHaptics() : impl_(std::make_unique<Impl>()) {
    auto none = [](const std::string& why) { Log::Plain("no vibration: " + why + "; pulses are skipped"); };
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) {
        none(std::string("SDL has no haptic support here (") + SDL_GetError() + ")");
        SDL_ClearError();
        return;
    }
    impl_->started = true;
    const int count = SDL_NumHaptics();
    for (int i = 0; i < count && !impl_->device; ++i) {
        SDL_Haptic* h = SDL_HapticOpen(i);
        if (!h) continue;
        // SDL needs rumble initialised before SDL_HapticRumblePlay, so a device that fails this is
        // closed and the search goes on.
        if (SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) {
            impl_->device = h;
            const char* name = SDL_HapticName(i);
            Log::Plain(std::string("vibration through '") + (name ? name : "haptic device") + "'");
        } else {
            SDL_HapticClose(h);
        }
    }
    if (!impl_->device) none(count == 0 ? "no haptic device" : "no haptic device can rumble");
    SDL_ClearError();
}

SdlHaptics::~SdlHaptics() {
    // The device goes before the subsystem it was opened from.
    if (impl_->device) SDL_HapticClose(impl_->device);
    if (impl_->started) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
}

bool SdlHaptics::HasDevice() const { return impl_->device != nullptr; }

void SdlHaptics::Pulse(float strength, int milliseconds) {
    if (!impl_->device || milliseconds <= 0) return;
    // std::clamp would hand NaN back unchanged, so values that are not finite become 0: 1.5 plays
    // at 1, but infinity at 0.
    const float s = std::isfinite(strength) ? std::clamp(strength, 0.f, 1.f) : 0.f;
    // A device that fails a pulse (unplugged) stays quiet; the game never waits on it.
    if (SDL_HapticRumblePlay(impl_->device, s, static_cast<Uint32>(milliseconds)) != 0) SDL_ClearError();
}

}  // namespace sf
