#pragma once
// Keyboard and pointer state for one frame, fed by the window layer or a scripted-input file.
#include <array>
#include <cstdint>
#include <string_view>

namespace sf {

enum class Key : std::uint8_t {
    Unknown,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    Space, Return, Escape, Tab, Backspace,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Back,  // the phone's back key (Android's AC Back)
    Count
};

// "A", "D", "K", "LeftShift", "LeftControl", "UpArrow", "DownArrow", "Space", "F1", ...
std::string_view KeyName(Key k);
Key KeyFromName(std::string_view name);  // Key::Unknown when nothing matches

struct InputEvent {
    // EnterBackground / EnterForeground: the app leaves the screen (a phone's home key, another
    // app) and comes back; LowMemory: the system asks for memory back.
    enum class Type : std::uint8_t {
        KeyDown, KeyUp, PointerDown, PointerMove, PointerUp, FocusLost, FocusGained, Quit,
        EnterBackground, EnterForeground, LowMemory
    };
    Type type = Type::KeyDown;
    Key key = Key::Unknown;
    int pointerId = 0;   // mouse 0; touches 1, 2, ...
    float x = 0, y = 0;  // pixels from the bottom-left corner of the screen
};

struct PointerState {
    int id = -1;  // -1: slot free
    float x = 0, y = 0;
    bool down = false, wentDown = false, wentUp = false;
    // Went up because the game lost the player (focus, background), not lifted: not a click.
    bool cancelled = false;
};

class InputState {
public:
    static constexpr int kMaxPointers = 10;

    void BeginFrame();  // clears the went-down / went-up marks
    void Apply(const InputEvent& e);

    bool Held(Key k) const { return held_[Index(k)]; }
    bool WentDown(Key k) const { return down_[Index(k)]; }
    bool WentUp(Key k) const { return up_[Index(k)]; }
    const std::array<PointerState, kMaxPointers>& pointers() const { return pointers_; }
    // Whether any pointer is on the screen or lifted in this frame.
    bool AnyPointer() const {
        for (const PointerState& p : pointers_)
            if (p.id >= 0) return true;
        return false;
    }
    bool quitRequested = false;
    int focusChanges = 0;
    // The app's life on a phone: in the background now; went there, came back or was asked for
    // memory in this frame.
    bool inBackground = false;
    bool wentToBackground = false, cameToForeground = false, lowMemory = false;

private:
    void ReleaseAll();  // focus lost or gone to the background: every key and pointer goes up
    static std::size_t Index(Key k) { return static_cast<std::size_t>(k); }
    std::array<bool, static_cast<std::size_t>(Key::Count)> held_{}, down_{}, up_{};
    bool keyEdges_ = false;  // a key went down or up since the last BeginFrame
    std::array<PointerState, kMaxPointers> pointers_{};
};

// Game-facing keyboard reads for the current frame.
class Input {
public:
    static bool GetKey(Key k);      // held in this frame
    static bool GetKeyDown(Key k);  // went down in this frame
    static bool GetKeyUp(Key k);    // went up in this frame
};

}  // namespace sf
