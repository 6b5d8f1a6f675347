#pragma once
// The game clock. Frame delta = unscaled delta (clamped) x time scale; a time scale of 0 stops
// every wait, fill, flight and fixed step. Inside a fixed step the delta reads as the
// fixed-step length.
#include <cstdint>

namespace sf {

struct GameClock {
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.f / 3.f;
    float timeScale = 1.f;
    // Held: the clock stands still whatever the time scale says, until released. A scene that
    // waits for the player holds it; loading another scene releases it.
    bool held = false;
    // The app is in the background (a phone's home key): no game time passes, whatever the
    // game holds or scales. Set by the runtime from the app's life events.
    bool background = false;
    float unscaledDeltaTime = 0.f;
    float deltaTime = 0.f;  // scaled delta of the current frame
    double time = 0.0;      // scaled seconds since start
    double unscaledTime = 0.0;
    double fixedAccumulator = 0.0;
    std::uint64_t frameCount = 0;
    std::uint64_t fixedStepCount = 0;
    bool inFixedStep = false;
    int targetFrameRate = -1;  // -1: as fast as the display allows
    int vSyncCount = 1;
    int maxFixedStepsPerFrame = 8;

    // Starts a frame; returns how many fixed steps the scaled time owes.
    int BeginFrame(float unscaledDelta);
};

class Time {
public:
    static float DeltaTime();
    static float UnscaledDeltaTime();
    static float FixedDeltaTime();
    static float TimeScale();
    static void SetTimeScale(float scale);
    static bool Held();
    static void SetHeld(bool held);
    static double Now();
    static double UnscaledNow();  // seconds of real time since start, held or scaled as the clock may be
    static std::uint64_t FrameCount();
    // Fixed physics steps run since start: game time as the physics lived it, the same for the
    // same input whatever the frame rate.
    static std::uint64_t FixedStepCount();
    static int TargetFrameRate();
    static void SetTargetFrameRate(int fps);
    static int VSyncCount();
    static void SetVSyncCount(int count);
};

}  // namespace sf
