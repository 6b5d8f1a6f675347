#pragma once
// Short vibration pulses, as game code asks for them: a phone's vibrator or a game controller's
// rumble. The app installs SdlHaptics (SDL's haptic API); tests install RecordingHaptics. With
// nothing installed, or no device behind it, a pulse does nothing.
#include <memory>
#include <vector>

namespace sf {

class HapticsService {
public:
    virtual ~HapticsService() = default;
    // A pulse of `strength` (0 to 1, clamped) lasting `milliseconds`; a new one replaces the
    // one under way.
    virtual void Pulse(float strength, int milliseconds) = 0;
};

class Haptics {
public:
    static HapticsService* Current();
    static void Install(HapticsService* service);  // not owned; null removes it
    static void Pulse(float strength, int milliseconds);
};

// Remembers every pulse asked of it.
class RecordingHaptics final : public HapticsService {
public:
    struct Recorded {
        float strength;
        int milliseconds;
    };
    std::vector<Recorded> pulses;
    void Pulse(float strength, int milliseconds) override { pulses.push_back({strength, milliseconds}); }
};

// SDL's haptic API: the first device that can rumble (on Android SDL lists the phone's
// vibrator among them). Made once, when the app starts. Without such a device (no controller,
// a desktop, no SDL haptic support) it says so once in a plain line and every pulse does
// nothing.
class SdlHaptics final : public HapticsService {
public:
    SdlHaptics();
    ~SdlHaptics() override;
    SdlHaptics(const SdlHaptics&) = delete;
    SdlHaptics& operator=(const SdlHaptics&) = delete;

    bool HasDevice() const;
    void Pulse(float strength, int milliseconds) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sf
