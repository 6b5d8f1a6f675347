#include "window_loop.hpp"

#include <algorithm>
#include <chrono>

#include "platform/core/log.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/render/window.hpp"
#include "platform/scene/drawing.hpp"
#include "platform/scene/screen.hpp"
#include "platform/content/scripted_input.hpp"

namespace sf {

namespace {
// Headless frames are drawn at half the reference resolution: the same shape, a quarter of
// the pixels to fill in software.
constexpr int kHeadlessDivisor = 2;
// A window starts at half the reference size (shrunk to fit the display).
constexpr int kWindowDivisor = 2;
// How long a window in the background sleeps between looks at its events.
constexpr int kBackgroundWaitMs = 200;
}  // namespace

FrameLoop::FrameLoop(Runtime& rt, const AppOptions& options) : rt_(rt), o_(options) {
    events_.reserve(64);
}

FrameLoop::~FrameLoop() {
    if (DrawingSystem* d = rt_.FindSystem<DrawingSystem>()) d->AttachWindow(nullptr);
}

bool FrameLoop::Open(const std::filesystem::path& artCache, std::string* error) {
    const auto& project = rt_.content().project();
    WindowOptions w;
    w.headless = o_.headless;
    w.referenceWidth = project.referenceWidth;
    w.referenceHeight = project.referenceHeight;
    const int divisor = o_.headless ? kHeadlessDivisor : kWindowDivisor;
    w.width = o_.screenWidth > 0 ? o_.screenWidth : std::max(1, project.referenceWidth / divisor);
    w.height = o_.screenHeight > 0 ? o_.screenHeight : std::max(1, project.referenceHeight / divisor);
    w.vsyncCount = rt_.clock().vSyncCount;
    w.artCacheFolder = artCache;
    std::string why;
    window_ = Window::Create(w, &why);
    if (!window_) {
        if (o_.headless && o_.screenshots.empty()) {
            // Nothing would be drawn anyway: play on without a frame.
            Log::Warning("no off-screen frame (" + why + "); running without drawing");
            return true;
        }
        if (error) *error = why;
        return false;
    }
    appliedVSync_ = rt_.clock().vSyncCount;
    if (DrawingSystem* d = rt_.FindSystem<DrawingSystem>()) d->AttachWindow(window_.get());
    return true;
}

// Without a frame the screen keeps the reference size, and script positions follow it.
int FrameLoop::ScreenWidth() const {
    return window_ ? window_->Width() : Screen::Width();
}
int FrameLoop::ScreenHeight() const {
    return window_ ? window_->Height() : Screen::Height();
}

bool FrameLoop::WantsDrawing(std::int64_t frame) const {
    if (!o_.headless) return true;
    return std::any_of(o_.screenshots.begin(), o_.screenshots.end(),
                       [&](const auto& s) { return s.first == frame; });
}

void FrameLoop::SaveScreenshots(std::int64_t frame) {
    for (const auto& [at, path] : o_.screenshots) {
        if (at != frame) continue;
        std::string error;
        if (!window_) {
            Log::Error("cannot save screenshot '" + path.string() + "': there is no frame to save");
            ++screenshotFailures_;
        } else if (!window_->SaveScreenshot(path, &error)) {
            Log::Error(error);
            ++screenshotFailures_;
        } else {
            Log::Plain("screenshot of frame " + std::to_string(frame) + " written to " +
                       path.string());
        }
    }
}

std::int64_t FrameLoop::Run(std::int64_t limit, const std::function<bool()>& stop,
                            ScriptedInput& script, InputRecorder* recorder) {
    using Clock = std::chrono::steady_clock;
    DrawingSystem* drawing = rt_.FindSystem<DrawingSystem>();
    auto last = Clock::now();
    std::int64_t frame = 0;
    for (; frame < limit; ++frame) {
        events_.clear();
        if (window_) window_->PollEvents(events_);
        const int w = ScreenWidth(), h = ScreenHeight();
        script.EventsFor(static_cast<std::uint64_t>(frame), w, h, events_);
        for (const InputEvent& e : events_) {
            rt_.QueueInput(e);
            if (recorder) recorder->Record(static_cast<std::uint64_t>(frame), e, w, h);
        }

        float dt = o_.dt;
        if (!o_.headless) {
            auto now = Clock::now();
            dt = std::chrono::duration<float>(now - last).count();
            last = now;
            if (frame == 0) dt = o_.dt;
        }
        // A window off the screen has nothing to draw on (a phone takes the surface away); one
        // that only lost the focus goes on showing the game, paused.
        const bool onScreen = !window_ || window_->OnScreen();
        if (drawing) drawing->SetDrawEnabled(WantsDrawing(frame) && (o_.headless || onScreen));
        rt_.Frame(dt);
        SaveScreenshots(frame);

        if (rt_.input().quitRequested) {
            ++frame;
            break;
        }
        if (stop && stop()) {
            ++frame;
            break;
        }
        if (window_ && !o_.headless && rt_.InBackground()) {
            // Nothing moves in the background: wait for the event that brings the game back
            // (a window out of focus is drawn again at each look, showing the pause panel).
            window_->WaitForEvents(kBackgroundWaitMs);
            last = Clock::now();
            continue;
        }
        if (window_ && !o_.headless) {
            // The game clock's settings (60 frames per second, vsync off, as the game asks).
            if (rt_.clock().vSyncCount != appliedVSync_) {
                appliedVSync_ = rt_.clock().vSyncCount;
                window_->SetVSyncCount(appliedVSync_);
            }
            window_->PaceFrame(rt_.clock().targetFrameRate);
        }
    }
    for (const auto& [at, path] : o_.screenshots) {
        if (at < frame) continue;
        Log::Error("cannot save screenshot '" + path.string() + "': the run ended after " +
                   std::to_string(frame) + " frames, before frame " + std::to_string(at));
        ++screenshotFailures_;
    }
    return frame;
}

}  // namespace sf
