#pragma once
// The game window, or an off-screen frame when running headless (tests, screenshot runs,
// servers without a display).
//
// On a phone the back key arrives as Key::Back and the app's life events (background,
// foreground, low memory) as their InputEvents; see input_events.hpp.
//
// Headless uses no SDL video driver at all: an SDL software renderer draws into an RGBA
// surface in memory, and PollEvents still delivers events pushed into SDL's queue.
// Windowed opens a resizable portrait window with an accelerated renderer (software when no
// accelerated one works). Drawing goes into a frame texture that is copied to the window on
// EndFrame, so the last finished frame can still be read back for screenshots after it was
// presented.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/gui.hpp"
#include "platform/render/input_events.hpp"
#include "platform/render/renderer.hpp"

namespace sf {

struct WindowOptions {
    bool headless = false;
    // Window size in screen units (headless: the frame size in pixels). A window taller than
    // the display is shrunk to fit, keeping its shape.
    int width = 540, height = 960;
    std::string title = "Springfoot";
    // The layout size the game is designed for; see Window::ReferenceScale.
    int referenceWidth = 1080, referenceHeight = 1920;
    bool resizable = true;
    int vsyncCount = 1;          // 0 = off; 1 or more = wait for the display (see SetVSyncCount)
    float guiFontPixels = 0;     // overlay font size; 0 picks one from the frame height
    // Where rasterised art is kept between runs (see art_cache.hpp); empty keeps none.
    std::filesystem::path artCacheFolder;
};

class Window {
public:
    // Returns null and sets *error (when given) when the window cannot be made, e.g. when there
    // is no display for a non-headless window.
    static std::unique_ptr<Window> Create(const WindowOptions& options, std::string* error);
    // Whether a window could be shown, asked without starting SDL (so it is quick and quiet):
    // on a Linux desktop, false with the reason when neither X11 nor Wayland is there and no
    // SDL_VIDEODRIVER is named. Create also refuses SDL's off-screen fallback unless it was
    // named: a window that shows nothing would leave a player waiting before nothing.
    static bool FindDisplay(std::string* error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Appends this frame's events to `out` (no allocation when it has room).
    void PollEvents(std::vector<InputEvent>& out);
    // Sleeps until an event is waiting (left for PollEvents) or `milliseconds` have passed:
    // the frame loop of an app in the background.
    void WaitForEvents(int milliseconds);
    // False while there is nothing to draw on: the app is in a phone's background or the window
    // is minimised. A window that only lost the focus is still on the screen.
    bool OnScreen() const;

    bool IsHeadless() const;
    // Current drawable size in pixels.
    int Width() const;
    int Height() const;
    // How many drawable pixels one reference pixel is at the current size (the smaller of the
    // two axis ratios, so a reference-sized layout always fits).
    float ReferenceScale() const;

    // 0 turns vsync off; 1 or more turns it on (SDL cannot wait for more than one refresh; use
    // PaceFrame for lower rates). Headless has no display and ignores it.
    void SetVSyncCount(int count);
    // True when presenting really waits for the display.
    bool VSyncActive() const;
    // Windowed: sleeps so frames come at most targetFps per second when vsync is off or the
    // display refreshes faster than the target. Headless, or targetFps <= 0: returns at once.
    void PaceFrame(int targetFps);

    Renderer& renderer();
    Gui& gui();

    // Writes the last finished frame as a PNG (creating missing parent folders). Call it between
    // Renderer::EndFrame and the next BeginFrame; during a frame it refuses with an error.
    bool SaveScreenshot(const std::filesystem::path& png, std::string* error);

    struct Impl;

private:
    explicit Window(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace sf
