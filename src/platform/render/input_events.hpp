#pragma once
// How the window turns SDL input into the game's InputEvent (platform/core/input.hpp).
//
// Keys: the layout's key (SDL keycode) is reported, so "A" is the key labelled A. Letters,
// digits Num0..Num9 (the number row, not the keypad), Space, Return (and keypad Enter), Escape,
// Tab, Backspace, both Shift / Control / Alt keys, the arrows and F1..F4 are reported; other
// keys are dropped. A held key's repeats are dropped: one KeyDown per press.
// Pointers: the mouse is pointer 0 and only its left button presses; every mouse motion is a
// PointerMove. A touch is pointer 1 + its slot: the lowest free slot when the finger goes down,
// kept until that finger lifts. At most kMaxTouches fingers are followed at once. Mouse events
// SDL makes up from touches (and touches it makes up from the mouse) are ignored, so nothing is
// counted twice. Positions are drawable pixels from the BOTTOM-LEFT corner, y up.
// Focus: window focus lost/gained and the app going to/returning from the background give
// FocusLost/FocusGained; closing the window (or SIGINT/SIGTERM) gives Quit. On a desktop a
// window that loses the focus or is minimised sends the app to the background as a phone's home
// key does (EnterBackground after FocusLost), and it comes back (EnterForeground) once it has
// the focus and is not minimised.
// A phone's life: SDL_APP_WILLENTERBACKGROUND gives FocusLost then EnterBackground,
// SDL_APP_DIDENTERBACKGROUND EnterBackground again, SDL_APP_DIDENTERFOREGROUND EnterForeground
// then FocusGained, SDL_APP_LOWMEMORY LowMemory. Android's back key (SDLK_AC_BACK) is Key::Back.
#include "platform/core/input.hpp"
#include "platform/render/render_types.hpp"

namespace sf {

constexpr int kMaxTouches = 10;

// SDL reports the mouse in whole window pixels from the top-left; the drawable can be larger
// than the window (high-DPI). Gives the centre of the drawable area under that window pixel,
// measured from the bottom-left. A window size that is not positive counts as the drawable size.
Vec2f WindowPixelToDrawable(float windowX, float windowY, Vec2i windowSize, Vec2i drawableSize);

// SDL reports a touch as a fraction (0..1) of the window from the top-left.
Vec2f TouchToDrawable(float normX, float normY, Vec2i drawableSize);

}  // namespace sf
