/*
 * Advances the game clock, maps keys to names and back, and turns input events into per-frame
 * state. For input, BeginFrame clears what lasts one frame, then Apply takes in that frame's
 * events; calling them the other way round would wipe the new presses before the game saw them.
 */
#include <algorithm>
#include <cmath>

#include "platform/core/input.hpp"
#include "platform/core/time.hpp"

namespace sf {

int GameClock::BeginFrame(float unscaledDelta) {
    // A stall of 0.5 s counts as 1/3 s under the default limit, and a negative delta as 0.
    unscaledDeltaTime = std::clamp(unscaledDelta, 0.f, maximumDeltaTime);
    deltaTime = held || background ? 0.f : unscaledDeltaTime * timeScale;
    time += deltaTime;
    unscaledTime += unscaledDeltaTime;
    ++frameCount;
    // What is left carries over: 0.05 s at a step of 0.02 gives two steps and leaves 0.01 for the
    // next frame.
    fixedAccumulator += deltaTime;
    int steps = 0;
    // The small slack keeps a run of 50 steps per second exact in spite of rounding.
    while (fixedAccumulator + 1e-7 >= fixedDeltaTime && steps < maxFixedStepsPerFrame) {
        fixedAccumulator -= fixedDeltaTime;
        ++steps;
    }
    // Drops the backlog when the step limit is hit, so slow frames do not pile up ever more steps.
    // With the defaults, 1/3 s runs 8 steps (0.16 s) and the remaining 0.17 s is discarded.
    if (steps == maxFixedStepsPerFrame && fixedAccumulator > fixedDeltaTime) fixedAccumulator = 0;
    return steps;
}


// ---- Keys ----------------------------------------------------------------------------------------

namespace {
// Indexed by Key's value, so the order must match the enum; the assertion below checks only the
// count.
constexpr std::string_view kKeyNames[] = {
    "Unknown", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S",
    "T", "U", "V", "W", "X", "Y", "Z", "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6",
    "Alpha7", "Alpha8", "Alpha9", "Space", "Return", "Escape", "Tab", "Backspace", "LeftShift", "RightShift",
    "LeftControl", "RightControl", "LeftAlt", "RightAlt", "UpArrow", "DownArrow", "LeftArrow", "RightArrow",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12", "Back",
};
static_assert(std::size(kKeyNames) == static_cast<std::size_t>(Key::Count));
}  // namespace

std::string_view KeyName(Key k) {
    auto i = static_cast<std::size_t>(k);
    return i < std::size(kKeyNames) ? kKeyNames[i] : kKeyNames[0];
}

Key KeyFromName(std::string_view name) {
    // Starts at 1, so the text "Unknown" is not accepted as a key name. The match is
    // case-sensitive.
    for (std::size_t i = 1; i < std::size(kKeyNames); ++i)
        if (kKeyNames[i] == name) return static_cast<Key>(i);
    return Key::Unknown;
}

void InputState::BeginFrame() {
    wentToBackground = cameToForeground = lowMemory = false;
    if (keyEdges_) {  // most frames press and lift no key: nothing to clear
        down_.fill(false);
        up_.fill(false);
        keyEdges_ = false;
    }
    for (auto& p : pointers_) {
        // A lifted pointer keeps its slot until here, so the game can see wentUp for the rest of
        // that frame.
        if (p.wentUp) p = PointerState{};
        p.wentDown = false;
    }
}

// What was held when the game lost the player goes up now: its release would come to a window
// that no longer hears it (another window has the keyboard, the finger lifts off the screen).
void InputState::ReleaseAll() {
    for (std::size_t i = 0; i < held_.size(); ++i) {
        if (held_[i]) up_[i] = keyEdges_ = true;
        held_[i] = false;
    }
    for (auto& p : pointers_) {
        if (p.id < 0 || !p.down) continue;
        p.down = false;
        p.wentUp = true;
        // Set only here, which tells a forced release from a real PointerUp.
        p.cancelled = true;
    }
}

void InputState::Apply(const InputEvent& e) {
    switch (e.type) {
        case InputEvent::Type::KeyDown:
            // A repeated KeyDown for a held key makes no new edge. A press and release within one
            // frame set both down_ and up_, so a quick tap is still seen.
            if (!held_[Index(e.key)]) down_[Index(e.key)] = keyEdges_ = true;
            held_[Index(e.key)] = true;
            break;
        case InputEvent::Type::KeyUp:
            // A release that arrives after ReleaseAll finds the key no longer held and makes no
            // second edge.
            if (held_[Index(e.key)]) up_[Index(e.key)] = keyEdges_ = true;
            held_[Index(e.key)] = false;
            break;
        case InputEvent::Type::PointerDown: {
            for (auto& p : pointers_) {
                if (p.id == e.pointerId && p.down) return;  // already down
            }
            for (auto& p : pointers_) {
                // Takes the first free slot. With none free the press is dropped, and its later
                // moves and release match nothing.
                if (p.id == -1) {
                    p = PointerState{e.pointerId, e.x, e.y, true, true, false};
                    return;
                }
            }
            break;
        }
        case InputEvent::Type::PointerMove:
        case InputEvent::Type::PointerUp:
            for (auto& p : pointers_) {
                // Skips a slot already lifted this frame: if the same id pressed again since, the
                // event belongs to its newer slot.
                if (p.id != e.pointerId || p.wentUp) continue;
                p.x = e.x;
                p.y = e.y;
                if (e.type == InputEvent::Type::PointerUp) {
                    p.down = false;
                    p.wentUp = true;
                }
                return;
            }
            break;
        // Stays set, as BeginFrame does not clear it.
        case InputEvent::Type::Quit: quitRequested = true; break;
        case InputEvent::Type::FocusLost:
            ++focusChanges;
            ReleaseAll();
            break;
        case InputEvent::Type::FocusGained: ++focusChanges; break;
        // Both of SDL's background events arrive; only the first changes anything.
        case InputEvent::Type::EnterBackground:
            if (!inBackground) wentToBackground = true;
            inBackground = true;
            ReleaseAll();
            break;
        case InputEvent::Type::EnterForeground:
            if (inBackground) cameToForeground = true;
            inBackground = false;
            break;
        case InputEvent::Type::LowMemory: lowMemory = true; break;
    }
}

}  // namespace sf
