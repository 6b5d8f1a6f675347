#pragma once
// The debug overlay (Dear ImGui) without imgui.h: lines of coloured text stacked from the
// top-left corner of the window, 2 px from the edges, with no background.
//
// Per frame, between Renderer::BeginFrame and Renderer::EndFrame:
//     gui.NewFrame();  gui.Text("fps 60", Color::Green());  ...  gui.Render();
// Text before NewFrame starts the frame itself; Render without a frame draws nothing. Until
// the overlay shows its first line it costs nothing, not even its start (a player's window,
// where it shows only in developer mode, never starts Dear ImGui nor reads its font).
//
// In a window the overlay follows the mouse and keyboard through the SDL back-end. Headless
// there is no SDL window for that back-end, so the overlay skips it: the display size is set
// from the off-screen frame and time advances 1/60 s per frame, so headless frames repeat
// exactly; it never receives the pointer there.
#include <memory>
#include <string_view>

#include "platform/core/math.hpp"

namespace sf {

class Gui {
public:
    struct Impl;  // Dear ImGui state; defined where imgui.h is included
    explicit Gui(std::unique_ptr<Impl> impl);
    ~Gui();
    Gui(const Gui&) = delete;
    Gui& operator=(const Gui&) = delete;

    void NewFrame();
    // One line (or several, split at '\n') below the previous ones.
    void Text(std::string_view text, Color colour);
    // Draws the overlay into the frame being drawn.
    void Render();
    // True while the pointer is over an overlay widget that uses it; the game should then
    // ignore pointer presses.
    bool WantsPointer() const;

    Impl& impl() { return *impl_; }

private:
    bool BeginFrame();  // false when the overlay cannot start

    std::unique_ptr<Impl> impl_;
};

}  // namespace sf
